# The configure-time checks of the privacy address and contact (cmake -P, from CTest).
#
# Run with -DROOT=<source tree>. With -DDRIVE=ON it only applies the check to the
# PLUGBOARD_PRIVACY_* values it was given, as the configure does (the cases below start it so).
cmake_minimum_required(VERSION 3.20)
include(${ROOT}/cmake/PlugboardPrivacy.cmake)

if(DRIVE)
  plugboard_require_privacy_settings()
  return()
endif()

# Each refused expectation is a SEND_ERROR, which fails the run once it has gone through all.
function(expect_url url accepted)
  plugboard_check_privacy_url("${url}" why)
  if(${accepted} AND NOT why STREQUAL "")
    message(SEND_ERROR "refused \"${url}\": ${why}")
  elseif(NOT ${accepted} AND why STREQUAL "")
    message(SEND_ERROR "accepted \"${url}\"")
  endif()
endfunction()

expect_url("" TRUE)
expect_url("https://example.org/privacy" TRUE)
expect_url("http://example.org" TRUE)
expect_url("https://games.example.org:8443/plugboard/privacy.html?lang=en#ads" TRUE)
expect_url("https://example.org/p%C3%A9/a-b_c~d" TRUE)
expect_url("HTTPS://example.org" FALSE)
expect_url("ftp://example.org/privacy" FALSE)
expect_url("example.org/privacy" FALSE)
expect_url("javascript:alert(1)" FALSE)
expect_url("https://" FALSE)
expect_url("https:///path" FALSE)
expect_url("https://-example.org" FALSE)
expect_url("https://example.org:port" FALSE)
expect_url("https://exa mple.org" FALSE)
expect_url("https://example.org/\"quoted\"" FALSE)
expect_url("https://example.org/a\\b" FALSE)
expect_url("https://example.org/\npath" FALSE)
expect_url("https://example.org/<script>" FALSE)

function(expect_contact contact accepted)
  plugboard_check_privacy_contact("${contact}" why)
  if(${accepted} AND NOT why STREQUAL "")
    message(SEND_ERROR "refused contact \"${contact}\": ${why}")
  elseif(NOT ${accepted} AND why STREQUAL "")
    message(SEND_ERROR "accepted contact \"${contact}\"")
  endif()
endfunction()

expect_contact("${PLUGBOARD_PRIVACY_CONTACT_PLACEHOLDER}" TRUE)
expect_contact("privacy@example.org" TRUE)
expect_contact("Plugboard Games, 1 Example Street, Exampletown" TRUE)
expect_contact("" FALSE)
expect_contact("two\nlines" FALSE)
expect_contact("say \"hi\"" FALSE)
expect_contact("back\\slash" FALSE)
string(REPEAT "x" 201 long)
expect_contact("${long}" FALSE)

# The configure's own stop: a refused value ends it with the setting's name and the reason, a
# fit one passes.
function(expect_configure url contact ok pattern)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DROOT=${ROOT} -DDRIVE=ON "-DPLUGBOARD_PRIVACY_URL=${url}"
            "-DPLUGBOARD_PRIVACY_CONTACT=${contact}" -P ${CMAKE_CURRENT_LIST_FILE}
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  string(REGEX REPLACE "[ \n]+" " " err "${err}")  # CMake wraps its messages
  if(ok AND NOT rc EQUAL 0)
    message(SEND_ERROR "configure refused \"${url}\" / \"${contact}\": ${err}")
  elseif(NOT ok AND rc EQUAL 0)
    message(SEND_ERROR "configure accepted \"${url}\" / \"${contact}\"")
  elseif(NOT ok AND NOT err MATCHES "${pattern}")
    message(SEND_ERROR "configure's message for \"${url}\" / \"${contact}\" lacks "
                       "\"${pattern}\": ${err}")
  endif()
endfunction()

expect_configure("https://example.org/privacy" "privacy@example.org" TRUE "")
expect_configure("" "${PLUGBOARD_PRIVACY_CONTACT_PLACEHOLDER}" TRUE "")
expect_configure("ftp://example.org" "privacy@example.org" FALSE
                 "PLUGBOARD_PRIVACY_URL \"ftp://example.org\" must start with http:// or https://")
expect_configure("https://example.org" "" FALSE "PLUGBOARD_PRIVACY_CONTACT \"\" is empty")
