/*
 * Base part of a picture item, which starts without a parent.
 */
#include "vyx/vyxImageGraphicsItem.hpp"

VyxImageGraphicsItem::VyxImageGraphicsItem() : QGraphicsItem(nullptr) { Init(); }

VyxImageGraphicsItem::~VyxImageGraphicsItem() = default;

void VyxImageGraphicsItem::Init() {}
