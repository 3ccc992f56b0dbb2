#include "App/Drawing/DrawSkiaStyle.h"

namespace {

// The width of the request is left to the match: asking Qt for another
// stretch than the face has would make it stretch the glyphs itself, while
// the intent is only to pick the closest installed face of the family.
QFont face(int weight, bool italic) {
    QFont font(QString::fromLatin1(DrawSkiaStyle::kFamily));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace

DrawSkiaStyle::DrawSkiaStyle()
    : typefaceThin(face(QFont::Thin, false)),
      typefaceRegular(face(QFont::Normal, false)),
      typefaceBold(face(QFont::Bold, false)),
      typefaceThinItalic(face(QFont::Thin, true)),
      typefaceRegularItalic(face(QFont::Normal, true)),
      typefaceBoldItalic(face(QFont::Bold, true)) {}

DrawSkiaStyle::~DrawSkiaStyle() = default;
