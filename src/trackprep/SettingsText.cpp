/*
 * Turns a run's control values into one colon-separated line and reads such a line back; the two
 * directions share only the field order, so a change to one needs the same change in the other.
 */
#include "trackprep/SettingsText.h"

#include <QStringList>

#include "store/TextValues.h"

namespace ProcessOverlaps {

QString SettingsText(const RunSettings& settings) {
  const SliderValues& s = settings.sliders;
  QString text =
      QStringList{QString::number(s.ThresholdSlider * 10), QString::number(s.AddSecondsSlider),
                  QString::number(s.MaxOverlapCheckbox), QString::number(s.StartTrimSlider),
                  QString::number(s.FadeTimeSlider)}
          .join(u':');
  if (settings.page.MaxTrimBox) text += u':' + settings.page.MaxLengthField;
  return text;
}

ReadBackSettings ReadSettingsText(const QString& text) {
  const QStringList fields = text.split(u':');
  // Counts fields from 1; the size check lets a text with fewer fields read as zeros instead of
  // indexing past the list.
  auto number = [&fields](int n) {
    return n <= fields.size() ? store::leadingNumber(fields[n - 1]) : 0.0;
  };
  ReadBackSettings read;
  // A first field of 180 gives threshold 18; clamping comes last, so it also covers the zeros of
  // absent fields.
  read.sliders =
      ClampToSliders({store::truncatedToInt(number(1) * 0.1), store::truncatedToInt(number(2)),
                      store::truncatedToInt(number(3)), store::truncatedToInt(number(4)),
                      store::truncatedToInt(number(5))});
  read.MaxLengthField = fields.size() >= 6 ? fields[5] : QString();
  read.MaxTrimBox = !read.MaxLengthField.isEmpty();
  return read;
}

QString NoProcessSettingsText(bool useMusicAPI) {
  return useMusicAPI
             ? QStringLiteral("Unable to find any process settings in the selected file in Music")
             : QStringLiteral("Unable to find any process settings in the selected file in iTunes");
}

}  // namespace ProcessOverlaps
