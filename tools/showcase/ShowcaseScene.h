#pragma once
// The engine showcase shown until the game's own scenes exist: one scene with
// every kind of node the GL renderer draws (sprites plain, flipped, rotated
// and faded through cascaded opacity, an atlas frame, a nine-slice, a
// system-font label with Chinese text, a character-atlas label, coloured
// layers, a running particle system, a clipping node, a menu with a toggle),
// laid out by ShowcaseLayout from the visible origin and size. The back key
// ends the program.

namespace engine {
class Scene;
}

namespace desktop {

// Autoreleased; null when a picture it needs is missing (a log line names it).
engine::Scene* createShowcaseScene();

}  // namespace desktop
