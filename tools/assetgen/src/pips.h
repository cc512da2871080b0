// The four suit symbols as vector shapes, and the suits' ink colours.
#pragma once
#include <QColor>
#include <QPainterPath>
#include <QPointF>

namespace assetgen {

// Suits in the card sheet's row order.
enum class Suit { Hearts = 0, Spades = 1, Diamonds = 2, Clubs = 3 };

bool IsRed(Suit suit);
QColor InkOf(Suit suit);  // red for hearts and diamonds, near-black for the others

// The suit symbol with its centre at the origin, height 1 (y from -0.5 to
// 0.5) and its own width, point of a heart downwards.
QPainterPath UnitPip(Suit suit);
double PipAspect(Suit suit);  // width over height

// The symbol centred on centre with the given height, turned upside down
// when inverted (as the pips of a card's lower half are).
QPainterPath Pip(Suit suit, QPointF centre, double height, bool inverted);

}  // namespace assetgen
