// The input routine: press picks a piece up, drag moves and tints it, release places or
// returns it (a tap turns it). Touch 0 and the mouse are the two sources.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"

class Block;
class LandingPreview;

class InputManager : public engine::Component {
public:
    static InputManager* Instance() { return instance.Get(); }

    bool isMouseInput = false;
    engine::Vector3 lastPosition;
    engine::Handle<Block> draggedBlock;
    engine::ScreenOrientation screenOrientation = engine::ScreenOrientation::Unknown;
    engine::Vector3 startPos;  // grab offset; z stays 0
    engine::Vector2Int lastPos{-1, -1};
    engine::RoutineHandle InputCor;

    // (Re)starts the input routine; touch input.
    void Initialized();
    // Sends a held piece back to the tray.
    void ResetBlock();
    engine::Routine IEInput();
    static bool CheckIsClick(engine::Vector3 pos1, engine::Vector3 pos2);
    bool IsInRange(engine::Vector2 o, engine::Vector2 e) const;
    bool IsUpBlockTile(const Block& block) const;
    bool IsMatch(const Block& block) const;
    void MoveDraggedBlock();
    void ResetDraggedBlock();
    // The snapped local position of a piece whose first cell is at world `o`, of size `s`.
    static engine::Vector3 BlockPosition(engine::Vector3 o, engine::Vector2 s);
    // The frame on the squares a held piece would rest on; none until a piece first fits.
    LandingPreview* landingPreview() const { return landing_.get(); }

protected:
    void OnDestroy() override;

private:
    void Pass();
    void Press(engine::Vector3 screenPoint);
    void Drag(engine::Vector3 screenPoint);
    void Release();
    void Place(Block& piece);
    void Return(Block& piece);
    void SetTeachObjectShown(bool shown);
    // The held piece's landing preview, made under the piece's parent on first use.
    LandingPreview* PreviewFor(const Block& piece);

    engine::Handle<LandingPreview> landing_;

    static inline engine::InstanceSlot<InputManager> instance;
};
