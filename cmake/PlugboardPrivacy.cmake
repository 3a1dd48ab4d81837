# Checks of the privacy settings the build bakes in (the policy's address and contact).
#
# Both end up inside C++ string literals and in front of players, so anything that could break
# the literal or the text (quotes, backslashes, line breaks) is refused here, at configure time.

# The placeholder the shipped policy shows until a publisher sets a contact.
set(PLUGBOARD_PRIVACY_CONTACT_PLACEHOLDER "[contact address not set in this build]")

# Sets `out_var` to an empty string when `url` may be the policy's address, else to why not.
# Empty is allowed: the game then shows its own copy of the policy.
function(plugboard_check_privacy_url url out_var)
  set(why "")
  if(url STREQUAL "")
    # no address: the in-game panel
  elseif(NOT url MATCHES "^https?://")
    set(why "must start with http:// or https://")
  elseif(url MATCHES "[ \t\r\n\"\\\\;<>{}|^`]")
    set(why "holds a blank, a quote, a backslash or another character an address cannot hold")
  elseif(NOT url MATCHES
         "^https?://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?([/?#][A-Za-z0-9._~:/?#@!$&'()*+,=%-]*)?$")
    set(why "has no host name after the scheme, or a malformed host or port")
  endif()
  set(${out_var} "${why}" PARENT_SCOPE)
endfunction()

# Sets `out_var` to an empty string when `contact` may stand in the policy text, else to why not.
function(plugboard_check_privacy_contact contact out_var)
  set(why "")
  string(LENGTH "${contact}" length)
  if(contact STREQUAL "")
    set(why "is empty")
  elseif(contact MATCHES "[\t\r\n]")
    set(why "must be one line")
  elseif(contact MATCHES "[\"\\\\]")
    set(why "may not hold a quote or a backslash")
  elseif(length GREATER 200)
    set(why "is longer than 200 characters")
  endif()
  set(${out_var} "${why}" PARENT_SCOPE)
endfunction()

# Stops the configure, naming the setting, when PLUGBOARD_PRIVACY_URL or PLUGBOARD_PRIVACY_CONTACT
# (as set by -D or the cache) is not fit.
function(plugboard_require_privacy_settings)
  plugboard_check_privacy_url("${PLUGBOARD_PRIVACY_URL}" why)
  if(NOT why STREQUAL "")
    message(FATAL_ERROR "PLUGBOARD_PRIVACY_URL \"${PLUGBOARD_PRIVACY_URL}\" ${why}")
  endif()
  plugboard_check_privacy_contact("${PLUGBOARD_PRIVACY_CONTACT}" why)
  if(NOT why STREQUAL "")
    message(FATAL_ERROR "PLUGBOARD_PRIVACY_CONTACT \"${PLUGBOARD_PRIVACY_CONTACT}\" ${why}")
  endif()
endfunction()
