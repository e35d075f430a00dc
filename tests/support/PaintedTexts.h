#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QStringList>
#include <QTransform>
#include <QWidget>
#include <vector>

// A paint device that keeps the texts painted on it and where each began (device
// coordinates), and nothing else: what a widget's paint writes, compared as text rather than
// as a picture. Render a widget into it with QWidget::render.
class PaintedTexts : public QPaintDevice {
 public:
  struct Text {
    QPointF at;
    QString text;
  };
  struct Texts {
    std::vector<Text> all;
    // The texts that began inside `rect`, in the order they were painted.
    QStringList inside(const QRectF& rect) const {
      QStringList found;
      for (const Text& t : all)
        if (rect.contains(t.at)) found << t.text;
      return found;
    }
  };

  explicit PaintedTexts(QSize size) : size_(size) {}

  QPaintEngine* paintEngine() const override { return &engine_; }

  // Every text `w` paints, at its own size.
  static Texts of(QWidget* w) {
    PaintedTexts device(w->size());
    w->render(&device);
    return {device.engine_.texts};
  }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return size_.width();
      case PdmHeight: return size_.height();
      case PdmWidthMM: return size_.width() * 254 / 960;
      case PdmHeightMM: return size_.height() * 254 / 960;
      case PdmNumColors: return 0x7fffffff;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  // Every feature claimed, so the painter hands text over whole instead of as paths.
  class Engine : public QPaintEngine {
   public:
    Engine() : QPaintEngine(AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
      if (state.state() & DirtyTransform) transform = state.transform();
    }
    // Shapes and pictures are not kept; the defaults of these two call each other.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
      texts.push_back({transform.map(p), item.text()});
    }
    Type type() const override { return User; }

    QTransform transform;
    std::vector<Text> texts;
  };

  QSize size_;
  mutable Engine engine_;
};
