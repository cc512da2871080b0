// The lettering pictures: the digit strip (401), the button faces (402), the
// ranking panel (403) and the turn label (404).
#pragma once
#include <QImage>

namespace assetgen {

// 512 x 32: digits 0 to 9 at x = 32 d, a dash at x = 320, key green after.
// White with a dark outline; the game tints them grey or orange.
QImage DrawDigitStrip();

// 128 x 128: the buttons 始める, やめる, 終わる at y 0, 32, 64; the bottom row
// key green. Solid faces drawn untinted (or dimmed to 0x88).
QImage DrawButtonSheet();

// 512 x 64: the row template at y 0 (No. at x 2-61, a colon at x 97-103,
// ターン at x 203-308, nothing else), the heading 記録 at the left of y 32.
QImage DrawRankingPanel();

// 128 x 32: ターン, as in the ranking panel, from x 4.
QImage DrawTurnLabel();

}  // namespace assetgen
