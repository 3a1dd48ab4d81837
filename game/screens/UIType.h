// A screen's identity: the resource path of its template and the name its instance takes.
#pragma once

#include <string>

// Compared by identity: the shared identities below are the only ones in use, so code holds
// references to them and never copies one.
class UIType {
public:
    explicit UIType(std::string path);
    UIType(const UIType&) = delete;
    UIType& operator=(const UIType&) = delete;

    const std::string Path;
    // After the last "/" of the path, or the whole path without one.
    const std::string Name;

    // "path : {0} name : {1}"
    std::string ToString() const;

    static const UIType StartView;
    static const UIType LevelView;
    static const UIType GameView;
    static const UIType GameOverView;
    static const UIType GameRestartView;
    static const UIType ScoreWinView;
    static const UIType ScoreFailedView;
    static const UIType StarWinView;
    static const UIType StarFailedView;
    static const UIType LoadingWindow;
    // Not pushed on the stack: the privacy panel, shown over whichever screen opened it.
    static const UIType PrivacyView;
};
