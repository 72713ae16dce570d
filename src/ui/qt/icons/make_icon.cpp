// Draws Dialtrim's icon: an airspeed-style dial, 64 x 64 pixels in 256 colours (8-bit indexed).
// Usage: make_icon <output.png>
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kSize = 64;
constexpr QPointF kCentre(32.0, 32.0);
constexpr double kFaceRadius = 26.5;
// The scale runs clockwise from lower left to lower right, as on a real airspeed indicator.
constexpr double kStartDeg = 225.0;
// Negative because Qt counts degrees counter-clockwise; the scale ends at -45 degrees, lower
// right.
constexpr double kSweepDeg = -270.0;

// Angle 0 points right. The y term is negated because image rows grow downward; fraction 0.5 gives
// 90 degrees, the point straight above the centre at (32, 32 - radius).
QPointF onDial(double fraction, double radius)
{
    const double angle = qDegreesToRadians(kStartDeg + kSweepDeg * fraction);
    return kCentre + QPointF(radius * std::cos(angle), -radius * std::sin(angle));
}

void drawBezel(QPainter &p)
{
    QRadialGradient rim(QPointF(24, 20), 40);
    rim.setColorAt(0.0, QColor(235, 238, 242));
    rim.setColorAt(0.6, QColor(120, 126, 134));
    rim.setColorAt(1.0, QColor(40, 44, 50));
    p.setPen(QPen(QColor(20, 22, 26), 1.0));
    p.setBrush(rim);
    // A radius of 31 leaves room in the 64-pixel image for the half-pixel pen outside it.
    p.drawEllipse(kCentre, 31.0, 31.0);
}

void drawFace(QPainter &p)
{
    QRadialGradient face(QPointF(28, 26), 34);
    face.setColorAt(0.0, QColor(48, 52, 58));
    face.setColorAt(1.0, QColor(8, 9, 12));
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawEllipse(kCentre, kFaceRadius, kFaceRadius);
}

void drawArc(QPainter &p, double from, double to, const QColor &colour)
{
    // The bands lie 3 pixels inside the face's edge, at a radius of 23.5.
    const double r = kFaceRadius - 3.0;
    const QRectF box(kCentre.x() - r, kCentre.y() - r, 2 * r, 2 * r);
    p.setPen(QPen(colour, 3.0, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // QPainter::drawArc takes sixteenths of a degree: from 0.15 starts at 184.5 degrees, 2952, and
    // the green band's span of -126.9 degrees rounds to -2030.
    p.drawArc(box, qRound((kStartDeg + kSweepDeg * from) * 16), qRound(kSweepDeg * (to - from) * 16));
}

void drawBands(QPainter &p)
{
    // The three bands meet end to end and cover 0.15 to 0.86 of the scale.
    drawArc(p, 0.15, 0.62, QColor(40, 200, 70));
    drawArc(p, 0.62, 0.82, QColor(240, 200, 30));
    drawArc(p, 0.82, 0.86, QColor(230, 40, 40));
}

void drawTicks(QPainter &p)
{
    constexpr int kTicks = 20;
    // The bound i <= 20 gives 21 ticks with both ends included; i of 0, 5, 10, 15 and 20 make the
    // 5 long ones.
    for (int i = 0; i <= kTicks; ++i) {
        const bool major = i % 5 == 0;
        const double fraction = double(i) / kTicks;
        p.setPen(QPen(QColor(250, 250, 250), major ? 2.0 : 1.0, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(onDial(fraction, kFaceRadius - (major ? 9.0 : 6.5)), onDial(fraction, kFaceRadius - 1.5));
    }
}

void drawNeedle(QPainter &p)
{
    const double fraction = 0.55;
    const QPointF tip = onDial(fraction, kFaceRadius - 2.5);
    // A negative radius puts the tail on the far side of the centre, opposite the tip.
    const QPointF tail = onDial(fraction, -6.0);
    // A point 67.5 degrees further round the sweep, 2.2 pixels out, taken as an offset; added to
    // and subtracted from the centre it gives the needle's two flanks.
    const QPointF side = onDial(fraction + 0.25, 2.2) - kCentre;
    QPainterPath needle;
    needle.moveTo(tip);
    needle.lineTo(kCentre + side);
    needle.lineTo(tail);
    needle.lineTo(kCentre - side);
    needle.closeSubpath();
    p.setPen(QPen(QColor(60, 30, 0), 0.6));
    p.setBrush(QColor(255, 150, 20));
    p.drawPath(needle);

    QRadialGradient hub(kCentre - QPointF(1, 1), 4.5);
    hub.setColorAt(0.0, QColor(210, 214, 220));
    hub.setColorAt(1.0, QColor(60, 64, 70));
    p.setPen(QPen(QColor(10, 10, 12), 0.6));
    p.setBrush(hub);
    p.drawEllipse(kCentre, 3.8, 3.8);
}

QImage drawDial()
{
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    // The corners outside the bezel stay fully transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawBezel(p);
    drawFace(p);
    drawBands(p);
    drawTicks(p);
    drawNeedle(p);
    return image;
}

// Median cut over the image's ARGB values: a palette fitted to this picture keeps its soft edges,
// where a fixed colour cube would band them.
struct Box
{
    QList<QRgb> colours;

    [[nodiscard]] int channel(QRgb c, int ch) const
    {
        switch (ch) {
        case 0: return qRed(c);
        case 1: return qGreen(c);
        case 2: return qBlue(c);
        default: return qAlpha(c);
        }
    }
    struct Spread
    {
        int channel = 0;
        // Starting at -1 lets the first channel win even when every channel's range is 0.
        int range = -1;
    };
    [[nodiscard]] Spread widest() const
    {
        Spread best;
        for (int ch = 0; ch < 4; ++ch) {
            const auto [lo, hi] = std::minmax_element(colours.begin(), colours.end(),
                [&](QRgb a, QRgb b) { return channel(a, ch) < channel(b, ch); });
            const int range = channel(*hi, ch) - channel(*lo, ch);
            if (range > best.range)
                best = {ch, range};
        }
        return best;
    }
    [[nodiscard]] QRgb average() const
    {
        qint64 sum[4] = {0, 0, 0, 0};
        for (const QRgb c : colours)
            for (int ch = 0; ch < 4; ++ch)
                sum[ch] += channel(c, ch);
        const qint64 n = colours.size();
        // Integer division truncates each channel of the average.
        return qRgba(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n), int(sum[3] / n));
    }
};

QList<QRgb> fitPalette(const QImage &image, int size)
{
    QList<Box> boxes(1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // Every fully clear pixel becomes the same value, so different colours under zero
            // alpha do not widen a box.
            boxes[0].colours.append(qAlpha(c) == 0 ? qRgba(0, 0, 0, 0) : c);
        }
    // One entry stays free for full transparency.
    while (boxes.size() < size - 1) {
        int pick = -1;
        // A box is picked only when its range is above 0, so a box holding a single colour is
        // never split.
        int pickRange = 0;
        for (int i = 0; i < boxes.size(); ++i) {
            const int range = boxes[i].widest().range;
            if (range > pickRange) {
                pickRange = range;
                pick = i;
            }
        }
        if (pick < 0)
            break; // every box holds one colour: the picture has fewer colours than the palette
        Box &box = boxes[pick];
        const int ch = box.widest().channel;
        std::sort(box.colours.begin(), box.colours.end(),
                  [&](QRgb a, QRgb b) { return box.channel(a, ch) < box.channel(b, ch); });
        // Split at the median of the sorted channel: a box of 4096 colours gives 2048 to each
        // half, and an odd count puts the extra one in the upper box.
        const qsizetype half = box.colours.size() / 2;
        Box upper{box.colours.mid(half)};
        box.colours.resize(half);
        boxes.append(upper);
    }
    QList<QRgb> palette;
    for (const Box &box : boxes)
        palette.append(box.average());
    // Padding up to size makes sure at least one fully clear entry exists.
    while (palette.size() < size)
        palette.append(qRgba(0, 0, 0, 0)); // fully clear corners stay fully clear
    return palette;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon <output.png>\n");
        return 2;
    }
    const QImage dial = drawDial();
    // The fitted palette is used as it stands and the pixels are mapped to it without dithering.
    const QImage indexed = dial.convertToFormat(QImage::Format_Indexed8, fitPalette(dial, 256),
                                                Qt::ThresholdDither | Qt::AvoidDither);
    // The output path comes from argv[1] in the local 8-bit encoding.
    if (!indexed.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
