// The card sheet, bitmap 400: 52 faces, two jokers and two backs, 50 x 75
// each, on key green.
#pragma once
#include <QImage>

namespace assetgen {

constexpr int kCardWidth = 50;
constexpr int kCardHeight = 75;
constexpr int kCardCornerRadius = 4;

// The sheet, 1024 x 512, flattened: every texel outside the cards (and in
// their rounded corners) key green, none inside.
QImage DrawCardSheet();

// One card as an antialiased layer on transparency, for the icon:
// rank 1 to 13 of suit 0 to 3, rank 0 a back (suit 0 blue, 1 red).
QImage DrawCardLayer(int suit, int rank, double scale);

}  // namespace assetgen
