/*
 * Helpers for building screen templates: Placed makes a child object with its rectangle, and
 * AddImage or AddLabel then puts something visible on it, with UiSprite supplying the image's
 * sprite.
 */
#include "scene/TemplateParts.h"

#include <utility>

#include "engine/ui/RectTransform.h"

namespace scene::ui {

engine::Sprite UiSprite(const std::string& name, int w, int h) {
    engine::Sprite s;
    s.name = name;
    // The pixel size is only recorded on the sprite; the size on the canvas comes from Placed.
    s.pixelWidth = w;
    s.pixelHeight = h;
    return s;
}

engine::GameObject& Placed(engine::Scene& s, const std::string& name, engine::GameObject& parent,
                           engine::Vector2 anchor, engine::Vector2 size, engine::Vector2 position) {
    engine::GameObject& o = s.CreateGameObject(name, &parent.transform());
    o.AddComponent<engine::RectTransform>(
        [&](engine::RectTransform& r) { r.Place(anchor, size, position); });
    return o;
}

engine::Image& AddImage(engine::GameObject& o, engine::Sprite sprite, engine::Color color,
                        float border) {
    return o.AddComponent<engine::Image>([&](engine::Image& i) {
        i.sprite = std::move(sprite);
        i.color = color;
        // A border of 0 or less leaves the Image's own default border in place.
        if (border > 0) i.border = {border, border, border, border};
    });
}

engine::Label& AddLabel(engine::GameObject& o, const std::string& text, float size,
                        engine::Color color) {
    return o.AddComponent<engine::Label>([&](engine::Label& l) {
        l.text = text;
        l.fontSize = size;
        l.color = color;
    });
}

}  // namespace scene::ui
