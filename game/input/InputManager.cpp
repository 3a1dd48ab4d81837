// InputManager: one pass per frame over touch 0 or the mouse.
#include "game/input/InputManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/ObjectPool.h"
#include "engine/render/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Physics.h"
#include "engine/render/Renderer.h"
#include "game/audio/AudioController.h"
#include "game/flow/GameManager.h"
#include "game/puzzle/Block.h"
#include "game/puzzle/BoardManager.h"
#include "game/puzzle/LandingPreview.h"
#include "game/save/GameDataManager.h"

namespace {

// Length of the press ray: a collider farther than this along it is not picked.
constexpr float kPressDistance = 15;

// Null when the piece's group object is gone or carries no sorting group, so callers test the
// result and fall back to order 0 or do nothing.
engine::SortingGroup* GroupOf(const Block& piece) {
    engine::GameObject* g = piece.groupShow.get();
    return g != nullptr ? g->GetComponent<engine::SortingGroup>() : nullptr;
}

void SetOrder(const Block& piece, int order) {
    if (engine::SortingGroup* group = GroupOf(piece)) group->sortingOrder = order;
}

engine::Vector2 Xy(engine::Vector3 v) {
    return {v.x, v.y};
}

}  // namespace

// A second call stops the running routine before starting another. With two loops alive, each
// frame's events would be handled twice.
void InputManager::Initialized() {
    isMouseInput = false;
    if (InputCor.valid()) {
        StopCoroutine(InputCor);
        InputCor = {};
    }
    InputCor = StartCoroutine(IEInput());
}

void InputManager::OnDestroy() {
    if (InputCor.valid()) StopCoroutine(InputCor);
    InputCor = {};
}

namespace {

// The next event after `i` that `same` accepts, or nullptr.
template <class Same>
const engine::InputEvent* NextOf(const std::vector<engine::InputEvent>& events, std::size_t i,
                                 Same same) {
    // The search starts after `i`, so an event never finds itself. The result points into `events`
    // and is good only while that vector is unchanged.
    for (std::size_t j = i + 1; j < events.size(); ++j)
        if (same(events[j])) return &events[j];
    return nullptr;
}

// Whether the pointer's next event is another move, which makes this one's drag moot.
template <class Same>
bool MovesOn(const std::vector<engine::InputEvent>& events, std::size_t i, Same same) {
    const engine::InputEvent* next = NextOf(events, i, same);
    return next != nullptr && next->kind == events[i].kind;
}

// Whether the pointer's next event is the release, which must find the piece where it moved.
template <class Same>
bool ReleasedNext(const std::vector<engine::InputEvent>& events, std::size_t i, Same same) {
    const engine::InputEvent* next = NextOf(events, i, same);
    // Matches the mouse release alone, so this serves the mouse loop; a touch lift is a different
    // kind of event.
    return next != nullptr && next->kind == engine::InputEvent::Kind::MouseUp;
}

}  // namespace

// Has no exit of its own: it runs until StopCoroutine ends it, in Initialized or OnDestroy.
engine::Routine InputManager::IEInput() {
    for (;;) {
        Pass();
        co_await engine::NextFrame{};
    }
}

void InputManager::Pass() {
    // A piece of a level torn down while it was held is let go of: it has nowhere to return.
    if (Block* held = draggedBlock.get(); held != nullptr && held->pendingDestroy()) {
        ResetDraggedBlock();
    }
    GameManager* game = GameManager::Instance();
    const engine::ScreenOrientation now = scene().platform().Orientation();
    // Press records the orientation, so a difference here means the screen turned since then.
    // ResetBlock does nothing without a held piece, which makes the initial Unknown harmless and
    // lets this run on every paused frame without restarting the glide.
    if (screenOrientation != now || (game != nullptr && game->Is_Game_Paused)) ResetBlock();

    const engine::InputState& input = scene().platform().Input();
    // Every event of the frame in order, each at its own position: a flick's press picks up
    // what lay under the finger when it went down, not where the finger is by now.
    const bool mayPress = game != nullptr && !game->Is_Game_Paused && !game->Is_Game_Over;
    if (!isMouseInput) {
        if (input.touchCount() == 0) return;
        // Events of other fingers are skipped below, so a second finger cannot move or drop the
        // piece.
        const int finger = input.GetTouch(0).fingerId;
        const auto& events = input.frameEvents();
        auto ours = [finger](const engine::InputEvent& e) {
            return e.IsTouch() && e.fingerId == finger;
        };
        for (std::size_t i = 0; i < events.size(); ++i) {
            const engine::InputEvent& e = events[i];
            if (!ours(e)) continue;
            const engine::Vector3 at{e.position.x, e.position.y, 0};
            if (e.kind == engine::InputEvent::Kind::TouchDown) {
                // Only presses are gated. If the game ends with a piece in hand, it can still be
                // dragged and released; a pause has already sent it back above.
                if (mayPress) Press(at);
            } else if (e.kind == engine::InputEvent::Kind::TouchMove) {
                // Only where the finger ends up before it presses, lifts or the frame ends: a
                // fast phone brings several moves a frame, and each would test the fit again.
                if (draggedBlock.alive() && !MovesOn(events, i, ours)) Drag(at);
            } else if (e.kind == engine::InputEvent::Kind::TouchUp) {
                if (draggedBlock.alive()) Release();
            }
        }
        return;
    }
    if (input.IsClaimed(0)) return;
    // The button changes at most once a frame; it counts as held from its press on, so a piece
    // follows the pointer on every frame it is held, the press frame included.
    using Kind = engine::InputEvent::Kind;
    const auto& events = input.frameEvents();
    auto has = [&](Kind k) {
        return std::any_of(events.begin(), events.end(),
                           [&](const engine::InputEvent& e) { return e.kind == k; });
    };
    // Works out whether the button was down before the frame's first event. A release this frame
    // means it was, a press means it was not, and with neither the present state holds. For move,
    // press, move it starts false, so the first move is ignored; for move, release it starts true,
    // so that move still counts.
    bool held = has(Kind::MouseUp) || (!has(Kind::MouseDown) && input.GetMouseButton(0));
    auto isMouse = [](const engine::InputEvent& e) { return !e.IsTouch(); };
    for (std::size_t i = 0; i < events.size(); ++i) {
        const engine::InputEvent& e = events[i];
        const engine::Vector3 at{e.position.x, e.position.y, 0};
        if (e.kind == Kind::MouseDown) {
            held = true;
            if (mayPress) Press(at);
        } else if (e.kind == Kind::MouseMove) {
            // A move the button's release does not follow is taken by the drag after the loop.
            if (held && draggedBlock.alive() && ReleasedNext(events, i, isMouse)) Drag(at);
        } else if (e.kind == Kind::MouseUp) {
            held = false;
            if (draggedBlock.alive()) Release();
        }
    }
    // Runs without any move event too, using the pointer's present position. After a release in
    // the loop `held` is false and nothing is dragged.
    if (held && draggedBlock.alive()) Drag(input.mousePosition());
}

// Picks up the piece under the point. On a miss, a collider without the tag or a piece still
// moving, draggedBlock is left as it was, and with nothing held the pointer's later moves and
// release have no effect.
void InputManager::Press(engine::Vector3 screenPoint) {
    engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay(screenPoint), kPressDistance, hit))
        return;
    // Must be stored before the next Pass compares it; with an old value there the piece would be
    // sent back one frame after being picked up.
    screenOrientation = scene().platform().Orientation();
    engine::GameObject& hitObject = hit.collider->gameObject();
    if (!hitObject.CompareTag("Block")) return;
    Block* piece = hitObject.GetComponent<Block>();
    if (piece == nullptr || piece->IsMoving()) return;

    draggedBlock = scene().HandleOf(*piece);
    // The teaching object stays hidden while the piece is held; MoveDraggedBlock shows it again if
    // the piece goes back.
    SetTeachObjectShown(false);
    piece->Fade(GameConstManager::HoldFadeSeconds, engine::Color(1, 1, 1, 0.8f));
    // One above the layer Release sets, so the held piece sorts over those resting at blockLayer.
    if (BoardManager* board = BoardManager::Instance()) SetOrder(*piece, board->blockLayer + 1);
    const engine::Vector3 press = camera->ScreenToWorldPoint(screenPoint);
    const engine::Vector3 at = piece->transform().position();
    // Keeps the grabbed spot under the pointer. A press at (2.3, 1.0) on a piece at (2.0, 0.5)
    // stores (0.3, 0.5); with the pointer at (3.3, 2.0), Drag then puts the piece at (3.0, 1.5).
    startPos = {press.x - at.x, press.y - at.y, 0};
    if (GameManager* game = GameManager::Instance()) {
        if (AudioController* audio = game->audio_Controller_Object.get()) audio->PlayDragAudio();
    }
    if (BoardManager* board = BoardManager::Instance()) board->RemoveBlock(*piece);
}

// Needs a live draggedBlock with at least one cell. The position is worked out afresh from the
// pointer, not added up from steps, so moves that Pass skips lose nothing.
void InputManager::Drag(engine::Vector3 screenPoint) {
    Block& piece = *draggedBlock;
    engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return;
    const engine::Vector3 w = camera->ScreenToWorldPoint(screenPoint);
    // startPos.z is 0, so a held piece is at z -2, apart from the -1 that BlockPosition gives a
    // resting one.
    piece.transform().SetPosition({w.x - startPos.x, w.y - startPos.y, -2 - startPos.z});
    const engine::Vector3 first = piece.blockTiles.front()->transform().position();
    const engine::Vector3 last = piece.blockTiles.back()->transform().position();
    // Wrong stays for a piece out of range, or in range with IsUpBlockTile true but no match. In
    // range with IsUpBlockTile false gives None, and only a full match gives Current. The range
    // test looks at the first and last cells alone.
    BlockColorType tint = BlockColorType::Wrong;
    if (IsInRange(Xy(first), Xy(last))) {
        if (!IsUpBlockTile(piece)) {
            tint = BlockColorType::None;
        } else if (IsMatch(piece)) {
            tint = BlockColorType::Current;
        }
    }
    piece.ChangeColor(tint);
    // Where it would rest, the squares it would take show so by lightness as well as by hue.
    if (tint == BlockColorType::Current) {
        if (LandingPreview* preview = PreviewFor(piece)) {
            const engine::SortingGroup* group = GroupOf(piece);
            // The same calculation as in Place, so the preview marks the spot where a release
            // would put the piece.
            preview->Show(BlockPosition(first, piece.size), piece.size,
                          group != nullptr ? group->sortingOrder : 0);
        }
    } else if (LandingPreview* shown = landing_.get()) {
        shown->Hide();
    }
}

LandingPreview* InputManager::PreviewFor(const Block& piece) {
    engine::Transform* parent = piece.transform().parent();
    if (parent == nullptr) return nullptr;
    LandingPreview* preview = landing_.get();
    // A handle can still lead to a preview already marked for destruction, for instance along with
    // its parent; that one is replaced, not reused.
    if (preview == nullptr || preview->pendingDestroy()) {
        engine::GameObject& o = scene().CreateGameObject("LandingPreview", parent);
        preview = &o.AddComponent<LandingPreview>();
        landing_ = scene().HandleOf(*preview);
    } else if (preview->transform().parent() != parent) {
        // One preview serves all pieces. It follows the held piece's parent because the position
        // passed to Show is local to that parent.
        preview->transform().SetParent(parent, false);
    }
    return preview;
}

// Judges the piece where the last Drag left it, not at the release event's own point, which is why
// Pass drags to the final move first. Both outcomes end in ResetDraggedBlock.
void InputManager::Release() {
    Block& piece = *draggedBlock;
    piece.Fade(GameConstManager::HoldFadeSeconds, engine::Color::white());
    if (BoardManager* board = BoardManager::Instance()) SetOrder(piece, board->blockLayer);
    const engine::Vector3 first = piece.blockTiles.front()->transform().position();
    const engine::Vector3 last = piece.blockTiles.back()->transform().position();
    // IsUpBlockTile affects only the tint while dragging; the drop is decided by range and match.
    if (IsInRange(Xy(first), Xy(last)) && IsMatch(piece)) {
        Place(piece);
    } else {
        Return(piece);
    }
}

void InputManager::Place(Block& piece) {
    BoardManager& board = *BoardManager::Instance();
    const engine::Vector3 target =
        BlockPosition(piece.blockTiles.front()->transform().position(), piece.size);
    lastPosition = target;
    piece.Move(GameConstManager::SnapSeconds, target, nullptr);
    const engine::SortingGroup* group = GroupOf(piece);
    // Cells go in where the finger left them; the snap move starts next frame.
    for (auto& h : piece.blockTiles) {
        BlockTile& cell = *h;
        const engine::Vector3 p = cell.transform().position();
        const engine::Vector2Int sq = BoardManager::SquareOf(p);
        board.EnterTile(cell, sq.x, sq.y);
        if (cell.blockType == BlockType::Plug && !board.BoardParticleEffect.empty() &&
            board.BoardParticleEffect[0] != nullptr) {
            engine::GameObject& fx = scene().pool().Get(*board.BoardParticleEffect[0]);
            fx.transform().SetPosition(p);
            if (auto* fxGroup = fx.GetComponent<engine::SortingGroup>()) {
                // One above the piece's own order so the effect sorts over it; without a group it
                // gets 1.
                fxGroup->sortingOrder = (group != nullptr ? group->sortingOrder : 0) + 1;
            }
            if (auto* ps = fx.GetComponent<engine::ParticleSystem>()) ps->Play();
        }
    }
    // Follows the loop so that every cell is entered before the board is checked. The check gets
    // `target` because the piece itself has not yet reached it.
    board.Draged_Block_Objets(piece);
    board.Check_Board_Info(target, piece);
    ResetDraggedBlock();
}

void InputManager::Return(Block& piece) {
    // Has to come before the glide starts, while the local position still tells how far the piece
    // was dragged. Ending 0.05 from its base on both axes counts as a tap and turns it; 0.3 on
    // either axis only sends it back.
    if (CheckIsClick(piece.basePosition, piece.transform().localPosition())) piece.RollingBlock();
    MoveDraggedBlock();
    ResetDraggedBlock();
}

void InputManager::ResetBlock() {
    if (!draggedBlock.alive()) return;
    MoveDraggedBlock();
    ResetDraggedBlock();
}

bool InputManager::CheckIsClick(engine::Vector3 pos1, engine::Vector3 pos2) {
    // Each axis is tested by itself, so the tolerance is a square, not a circle. z is left out
    // because dragging changes it.
    return std::fabs(pos1.x - pos2.x) <= 0.1f && std::fabs(pos1.y - pos2.y) <= 0.1f;
}

bool InputManager::IsInRange(engine::Vector2 o, engine::Vector2 e) const {
    return BoardManager::Instance()->Check_In_Range(o, e);
}

bool InputManager::IsUpBlockTile(const Block& block) const {
    return BoardManager::Instance()->IsUpBlockTile(block);
}

bool InputManager::IsMatch(const Block& block) const {
    return BoardManager::Instance()->Check_Is_Match(block);
}

// Starts the glide but keeps the hold, so callers follow it with ResetDraggedBlock. The piece must
// be alive.
void InputManager::MoveDraggedBlock() {
    Block& piece = *draggedBlock;
    piece.Move(GameConstManager::GlideBackSeconds, piece.basePosition, nullptr);
    SetTeachObjectShown(true);
}

// Only lets go; the piece stays where it is unless a move was started before. Also works with no
// piece held or no preview made.
void InputManager::ResetDraggedBlock() {
    if (LandingPreview* preview = landing_.get()) preview->Hide();
    draggedBlock.reset();
    startPos = engine::Vector3::zero();
}

void InputManager::SetTeachObjectShown(bool shown) {
    GameDataManager* data = GameDataManager::Instance();
    BoardManager* board = BoardManager::Instance();
    if (data == nullptr || !data->first_Game_b || board == nullptr) return;
    Level* level = board->NowLevel.get();
    if (level == nullptr) return;
    // A negative level index turns into a huge unsigned value, so the bounds test below rejects it
    // along with levels that have no teaching object.
    const auto index = static_cast<std::size_t>(level->levelIndex);
    if (index < board->teachObjectList.size()) {
        if (engine::GameObject* teach = board->teachObjectList[index].get())
            teach->SetActive(shown);
    }
}

// Takes `o` as the cell with the lowest x and y and returns the centre of the whole piece. With
// start 0 and offset 2.7, the first cell is 2: size 3 gives 2 + 1 = 3, the middle of cells 2 to 4,
// and size 2 gives 2 + 1 - 0.5 = 2.5, midway between cells 2 and 3.
engine::Vector3 InputManager::BlockPosition(engine::Vector3 o, engine::Vector2 s) {
    auto axis = [](float start, float off, float size) {
        const int cells = static_cast<int>(size);
        // trunc rounds toward zero, so an offset of -0.4 also lands on cell 0. Drag and Release
        // test the range before the result is used.
        return start + static_cast<float>(static_cast<int>(std::trunc(off))) +
               static_cast<float>(cells / 2) - (cells % 2 == 0 ? 0.5f : 0.0f);
    };
    return {axis(GameConstManager::boardStartPos.x, o.x - GameConstManager::tileOff.x, s.x),
            axis(GameConstManager::boardStartPos.y, o.y - GameConstManager::tileOff.y, s.y), -1};
}
