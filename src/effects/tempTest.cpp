/*
 * Copies the pointer position into the object's local position on each update.
 */
#include "effects/tempTest.h"

#include "core/G_Function.h"
#include "platform/Transform.h"

void tempTest::update() { transform().setLocalPosition(G_Function::Instance().GetMousePos()); }
