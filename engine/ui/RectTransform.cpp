// Layout rectangle arithmetic.
#include "engine/ui/RectTransform.h"

namespace engine {

// Converts between two ways of describing a rectangle, size and position about a pivot or offsets
// of its edges from the anchors, and resolves either against a parent. Only the first form is
// stored, so the offsets are worked out on demand.
void RectTransform::Place(Vector2 anchor, Vector2 size, Vector2 position, Vector2 pivotAt) {
    anchorMin = anchorMax = anchor;
    sizeDelta = size;
    anchoredPosition = position;
    pivot = pivotAt;
}

// Uses the current pivot; changing the pivot afterwards moves the edges.
void RectTransform::Stretch(Vector2 anchorMinAt, Vector2 anchorMaxAt, Vector2 offMin,
                            Vector2 offMax) {
    anchorMin = anchorMinAt;
    anchorMax = anchorMaxAt;
    SetOffsets(offMin, offMax);
}

Vector2 RectTransform::offsetMin() const {
    return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vector2 RectTransform::offsetMax() const {
    return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x),
            anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}

// The size comes first because the position is derived from it.
void RectTransform::SetOffsets(Vector2 offMin, Vector2 offMax) {
    sizeDelta = {offMax.x - offMin.x, offMax.y - offMin.y};
    anchoredPosition = {offMin.x + sizeDelta.x * pivot.x, offMin.y + sizeDelta.y * pivot.y};
}

UiRect RectTransform::LocalRectIn(const UiRect& parent) const {
    const float ax0 = parent.x + anchorMin.x * parent.width;
    const float ay0 = parent.y + anchorMin.y * parent.height;
    const float ax1 = parent.x + anchorMax.x * parent.width;
    const float ay1 = parent.y + anchorMax.y * parent.height;
    // Anchors 0 and 1 in a 400 wide parent with sizeDelta -20 give 380; with a centred pivot and
    // no offset, x is 200 - 190 = 10.
    const float w = ax1 - ax0 + sizeDelta.x;
    const float h = ay1 - ay0 + sizeDelta.y;
    const float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    const float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    return {px - w * pivot.x, py - h * pivot.y, w, h};
}

}  // namespace engine
