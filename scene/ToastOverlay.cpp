/*
 * Builds the toast's small object tree: a canvas root, a card with a sliced background, a text
 * child filling the card, and a ToastCard on the root holding handles to these parts.
 */
#include "scene/ToastOverlay.h"
#include "scene/TemplateParts.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ToastCard.h"

namespace scene {

void BuildToastOverlay(engine::Scene& scene) {
    engine::GameObject& root = scene.CreateGameObject("ToastCanvas");
    root.AddComponent<engine::Canvas>([](engine::Canvas& c) { c.defaultFont = ui::kFont; });
    engine::GameObject& card = scene.CreateGameObject("Toast", &root.transform());
    // Its size follows the text (ToastCard::FitText); it stands on its bottom edge.
    auto& frame = card.AddComponent<engine::RectTransform>([](engine::RectTransform& r) {
        // Anchor and pivot are both bottom centre, so the bottom edge stays 260 units up and a
        // taller card grows upward; at 150 high it spans 260 to 410.
        r.Place({0.5f, 0}, {900, 150}, {0, 260}, {0.5f, 0});
    });
    auto& background = card.AddComponent<engine::Image>([](engine::Image& i) {
        i.sprite.name = "ui/toast";
        i.sprite.pixelWidth = 192;
        i.sprite.pixelHeight = 96;
        // Borders of 44 leave a 104 by 8 pixel middle of the 192 by 96 sprite to stretch, keeping
        // the corners' shape.
        i.border = {44, 44, 44, 44};
    });
    engine::GameObject& text = scene.CreateGameObject("Text", &card.transform());
    text.AddComponent<engine::RectTransform>([](engine::RectTransform& r) {
        // Insets follow the card's size: at 900 by 150 the text gets 800 by 110.
        r.Stretch({0, 0}, {1, 1}, {50, 20}, {-50, -20});
    });
    auto& label = text.AddComponent<engine::Label>([](engine::Label& l) {
        l.fontSize = 50;
        l.color = engine::Color(1.0f, 0.973f, 0.925f);  // the palette's cream
    });
    // Added last because its handles need the other parts to exist.
    root.AddComponent<engine::ToastCard>([&](engine::ToastCard& t) {
        t.card = card.handle();
        t.background = scene.HandleOf(background);
        t.label = scene.HandleOf(label);
        t.frame = scene.HandleOf(frame);
    });
}

}  // namespace scene
