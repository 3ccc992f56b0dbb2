#pragma once
// The one look of every raster drawer: the "Arial" faces and the dark
// palette. Made once by the application object and handed to every draw
// call by const reference; nothing in it changes after construction, so the
// drawers' pool jobs may read it beside the main thread.

#include <QFont>

#include <cstdint>

class DrawSkiaStyle {
public:
    // The family every face is matched against; fontconfig maps it to a
    // metric-compatible face where Arial itself is not installed.
    static constexpr const char* kFamily = "Arial";

    DrawSkiaStyle();
    virtual ~DrawSkiaStyle();

    // Faces without a size; DrawSkiaBase::sizedFont gives them one.
    QFont typefaceThin;
    QFont typefaceRegular;
    QFont typefaceBold;
    QFont typefaceThinItalic;
    QFont typefaceRegularItalic;
    QFont typefaceBoldItalic;

    // 0xAARRGGBB words.
    uint32_t backgroundColor = 0xff505050;
    uint32_t backgroundLightColor = 0xff5a5a5a;
    uint32_t itemColor = 0xff646464;
    uint32_t itemDarkColor = 0xff464646;
    uint32_t itemSelectedColor = 0xff969696;
    uint32_t itemCurrentColor = 0xffbebebe;
    uint32_t textColor = 0xfff5f5f5;
    uint32_t textSelectedColor = 0xff141414;
    uint32_t labelColor = 0xffdcdcdc;
    uint32_t labelSelectedColor = 0xff191919;
    uint32_t textSecondaryColor = 0xffbebebe;
    uint32_t textSecondarySelectedColor = 0xff1e1e1e;
};
