#include "effects/tempTest.h"

#include "core/G_Function.h"
#include "engine/Transform.h"

void tempTest::update() { transform().setLocalPosition(G_Function::Instance().GetMousePos()); }
