#include "effects/ImgScaleConverter.h"

#include "platform/Transform.h"

void ImgScaleConverter::onEnable() {
    transform().setLocalScale({1, 1, 1});
    bState = true;
    fScale = fConvertMinSize;
}

void ImgScaleConverter::update() {
    if (bState) {
        fScale += fSpeed;
        if (!(fScale < fConvertMaxSize)) {
            fScale = fConvertMaxSize;
            bState = false;
        }
    } else {
        fScale -= fSpeed;
        if (!(fScale > fConvertMinSize)) {
            fScale = fConvertMinSize;
            bState = true;
        }
    }
    if (nType == 0)
        transform().setLocalScale({fScale, fScale, 1});
    else
        transform().setLocalScale({fScale, fConvertMinSize + fConvertMaxSize - fScale, 1});
}
