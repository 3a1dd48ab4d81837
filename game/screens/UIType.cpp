// The shared screen identities, made in this order, and the privacy panel's.
#include "game/screens/UIType.h"

#include "game/support/DebugHelper.h"

namespace {

// Defines the shared screen identities, each built from a template path whose last part becomes
// its name: "View/GameView" gives "GameView", and a path without a slash is its own name. Screens
// are told apart by the address of these objects, so use them by reference and never a copy.
std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Name is derived from the member Path, since the parameter is already moved from.
UIType::UIType(std::string path) : Path(std::move(path)), Name(NameOf(Path)) {}

std::string UIType::ToString() const {
    return DebugHelper::Format("path : {0} name : {1}", {Path, Name});
}

const UIType UIType::StartView{"View/StartView"};
const UIType UIType::LevelView{"View/LevelView"};
const UIType UIType::GameView{"View/GameView"};
const UIType UIType::GameOverView{"View/GameOverView"};
const UIType UIType::GameRestartView{"View/GameRestartView"};
const UIType UIType::ScoreWinView{"View/ScoreWinView"};
const UIType UIType::ScoreFailedView{"View/ScoreFailedView"};
const UIType UIType::StarWinView{"View/StarWinView"};
const UIType UIType::StarFailedView{"View/StarFailedView"};
const UIType UIType::LoadingWindow{"View/LoadingWindow"};
const UIType UIType::PrivacyView{"View/PrivacyView"};
