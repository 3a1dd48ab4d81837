// Start-up arithmetic of the game constants, and the privacy settings the build bakes in.
#include "game/puzzle/GameConstManager.h"

#include "game/puzzle/PrivacySettings.h"
#include "game/support/RanndomExtensions.h"

const std::string GameConstManager::ConfiguredPrivacyUrl = PLUGBOARD_PRIVACY_URL;
const std::string GameConstManager::PrivacyContact = PLUGBOARD_PRIVACY_CONTACT;

// Derives the two stored trigger counts from the fixed ad probabilities 0.2 and 0.8, while the
// probability check itself accepts every request.
void GameConstManager::Initialized() {
    LowProbabilityCount = RanndomExtensions::CalculateEventTriggerInterval(LowProbabilityShowAds);
    HighProbabilityCount = RanndomExtensions::CalculateEventTriggerInterval(HighProbabilityShowAds);
}

bool GameConstManager::CheckProbability(bool /*isHigh*/) const {
    return true;
}
