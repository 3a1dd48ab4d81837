// The level select, the game's home screen: 13 rows of four level entries, the home button that
// opens the settings panel, and the privacy-policy link.
#pragma once

#include <vector>

#include "engine/core/Handle.h"
#include "game/screens/BaseView.h"
#include "game/screens/levelselect/ItemData.h"
#include "game/screens/levelselect/ScrollView.h"
#include "game/screens/settings/SettingView.h"

class LevelView : public BaseView {
public:
    engine::Handle<SettingView> settingView;
    engine::Handle<ScrollView> scrollView;
    std::vector<ItemData> items;  // the rows last given to the list
    // Shown once all 50 levels are won (or always, in a build made for trying them).
    engine::Handle<engine::GameObject> endlessBtn;
    engine::Handle<engine::GameObject> dailyBtn;

    // Rebuilds the rows and opens with the row of the highest level reached centred (no log
    // line: the default hook is not run).
    void OnEnter(BaseContext& context) override;
    // Gives the list its rows again and scrolls to the row of level index `index`.
    void UpdateData(int index);

    void OnCancelHomeBtnClick();
    void OnPrivacyPolicyBtnClick();
    // Endless from the step the player reached; the daily puzzle of the device's local date.
    void OnEndlessBtnClick();
    void OnDailyBtnClick();

    // The row that shows level index `levelIndex` (row 0 holds the last levels).
    static int RowOf(int levelIndex);

private:
    void GenerateCells(int dataCount);
    void SelectCell();
};
