#include "windows/graph_drawing.h"

#include <QPaintEngine>
#include <QGlyphRun>
#include <QPainter>
#include <QPolygonF>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "core/model.h"
#include "windows/window_fonts.h"

namespace kinora {
namespace {

// The plot frame, in pixels from the surface's edges.
constexpr int AxisX = 40;        // x of the concentration axis
constexpr int BaselineGap = 40;  // the time axis stands this far above the bottom edge
constexpr int RightGap = 20;     // the time axis ends this far left of the right edge
constexpr int AxisTop = 20;      // y of the top end of the concentration axis
constexpr int TimeMargins = 60;  // W - 60 pixels span MaxTime
constexpr int ConcMargins = 70;  // H - 70 pixels span MaxConc
constexpr int TickLength = 5;

constexpr double TimeTickStep = 60;  // minutes
constexpr double ConcTickStep = 1;   // mkg/ml

// The tick and sample counters of the graph are unsigned 16-bit numbers, which bounds the data it is
// built for. Below these maxima every tick and every whole-minute sample is drawn; beyond them the
// ticks thin out to fit the pixels and the curve takes one sample per pixel column.
constexpr double TimeCounterRange = 65520;
constexpr double ConcCounterRange = 65535;

const QColor Black(0, 0, 0);
const QColor Red(255, 0, 0);
const QColor White(255, 255, 255);
const QColor Blue(0, 0, 255);

// A pixel position before it is known to lie near the surface: whole numbers, possibly huge.
struct Position {
    double x;
    double y;
};

// Pixels per unit along an axis spanning `pixels`, or nothing when the axis has no scale. The factor
// is held in single precision, as the graph has always drawn it (it decides where 120 minutes and
// 5 mkg/ml fall); a factor that single precision cannot hold keeps double precision instead.
std::optional<double> AxisScale(int pixels, double maximum)
{
    if (pixels < 0 || !std::isfinite(maximum) || !(maximum > 0))
        return std::nullopt;
    const double exact = pixels / maximum;
    if (!std::isfinite(exact))
        return std::nullopt;
    if (exact == 0 || (exact >= FLT_MIN && exact <= FLT_MAX))
        return static_cast<double>(static_cast<float>(exact));
    return exact;
}

// Round halves to even, as every pixel offset of the graph is rounded.
double RoundOffset(double value) { return std::nearbyint(value); }

// The ticks of one axis stand at 0, step, 2 step, ... up to the maximum. Within the counters' range
// the step is the designed one; beyond it the step grows by 2, 5, 10, 20, ... until the ticks stand at
// least `spacing` pixels apart along the `span` pixels of the axis, so that there are never more
// ticks than pixels and their labels stay readable.
struct TickPlan {
    double step;
    std::int64_t limit;  // the most ticks drawn
};

TickPlan PlanTicks(double maximum, double designedStep, double counterRange, int span, int spacing)
{
    if (maximum < counterRange)
        return {designedStep, std::numeric_limits<std::int64_t>::max()};
    const std::int64_t positions = std::max(span, 0) / std::max(spacing, 1) + 1;
    const auto fits = [&](double step) { return std::floor(maximum / step) < static_cast<double>(positions); };
    for (double decade = designedStep;; decade *= 10)
        for (const double factor : {1.0, 2.0, 5.0})
            if (fits(decade * factor))
                return {decade * factor, positions};
}

// The last index of the run from `first` on for which `shares` holds, where it holds for a run from
// `first` and for none after. Runs of ticks or samples to a pixel are about as long as the one before,
// `guess`: a run of that length or one more or less is tried first; then the stride is doubled and halved
// back, so that finding any run costs the logarithm of its length at most.
template <typename Shares>
std::int64_t LastOfRun(std::int64_t first, std::int64_t guess, Shares&& shares)
{
    if (guess > 1) {
        const std::int64_t last = first + guess - 1;
        if (shares(last)) {
            if (!shares(last + 1))
                return last;
            if (!shares(last + 2))
                return last + 1;
        } else if (shares(last - 1)) {
            return last - 1;
        }
    }
    std::int64_t last = first;
    std::int64_t stride = 1;
    for (; shares(last + stride); stride *= 2)
        last += stride;
    for (stride /= 2; stride > 0; stride /= 2)
        if (shares(last + stride))
            last += stride;
    return last;
}

// Calls drawTick(value, position) for the ticks in their order, placed by `place`, whose positions
// never decrease or never increase with the value. With `lastOfEachPlace` only the last of the ticks
// sharing a position is drawn (where the later ones cover it completely); that one is found by
// LastOfRun, so that a paint does not grow with the ticks to a pixel.
template <typename Place, typename DrawTick>
void ForEachTick(double maximum, const TickPlan& plan, bool lastOfEachPlace, Place&& place, DrawTick&& drawTick)
{
    const auto value = [&](std::int64_t i) { return i == 0 ? 0.0 : static_cast<double>(i) * plan.step; };
    const auto exists = [&](std::int64_t i) { return i < plan.limit && value(i) <= maximum; };
    std::int64_t run = 1;
    for (std::int64_t i = 0; exists(i); ++i) {
        const double position = place(value(i));
        if (lastOfEachPlace) {
            const std::int64_t first = i;
            i = LastOfRun(first, run, [&](std::int64_t j) { return exists(j) && place(value(j)) == position; });
            run = i - first + 1;
        }
        drawTick(value(i), position);
    }
}

// A tick's value as written beside it: a plain decimal whole number while a double counts units.
// Written into `label` in place, so that a label drawn after another reuses its storage.
constexpr double ExactWholeNumbers = 9007199254740992.0;  // 2^53
void SetTickLabel(QString& label, double value)
{
    if (!(value < ExactWholeNumbers)) {
        label = QString::number(value, 'g', 6);
        return;
    }
    const auto whole = static_cast<qint64>(value);
    if (whole < 0) {
        label = QString::number(whole);
        return;
    }
    std::array<char16_t, 20> digits{};  // more than 2^53 has
    std::size_t count = 0;
    for (auto rest = static_cast<quint64>(whole); count == 0 || rest != 0; rest /= 10)
        digits[count++] = static_cast<char16_t>(u'0' + rest % 10);
    label.resize(static_cast<qsizetype>(count));
    QChar* text = label.data();
    for (std::size_t i = 0; i < count; ++i)
        text[i] = QChar(digits[count - 1 - i]);
}

QString TickLabel(double value)
{
    QString label;
    SetTickLabel(label, value);
    return label;
}

// Models 0 and 2 share the two-term curve, so a model 0 curve shows its B term whenever B is not 0.
std::optional<ModelKind> CurveEquation(ModelKind curveModel)
{
    switch (curveModel) {
    case ModelKind::OneCompartment:
    case ModelKind::TwoCompartment:
        return ModelKind::TwoCompartment;
    case ModelKind::OneCompartmentAbsorption:
    case ModelKind::TwoCompartmentAbsorption:
        return curveModel;
    }
    return std::nullopt;
}

// Where a concentration stands on the concentration axis: its offset in whole pixels above the
// baseline. On the linear axis c stands at Round(c ky); on the logarithmic one at Round(d ky), with d
// the decades from the axis's lowest decade to c, and a concentration of 0 or below has no place.
class ConcentrationScale {
public:
    static std::optional<ConcentrationScale> Linear(int pixels, double maxConc)
    {
        const std::optional<double> ky = AxisScale(pixels, maxConc);
        if (!ky)
            return std::nullopt;
        return ConcentrationScale(*ky, std::nullopt);
    }

    // The decades from the one at or below `smallest` up to `maxConc`; at least one decade.
    static std::optional<ConcentrationScale> Logarithmic(int pixels, double maxConc, double smallest)
    {
        if (!(maxConc > 0) || !std::isfinite(maxConc))
            return std::nullopt;
        int low = DecadeAtOrBelow(std::min(smallest, maxConc));
        if (!(std::log10(maxConc) - low > 0))
            --low;
        const std::optional<double> ky = AxisScale(pixels, std::log10(maxConc) - low);
        if (!ky)
            return std::nullopt;
        return ConcentrationScale(*ky, low);
    }

    bool IsLogarithmic() const { return lowDecade_.has_value(); }
    double PixelsPerDecade() const { return ky_; }
    double PixelsPerUnit() const { return ky_; }
    int LowDecade() const { return *lowDecade_; }

    std::optional<double> Offset(double c) const
    {
        if (!lowDecade_)
            return RoundOffset(c * ky_);
        if (!(c > 0))
            return std::nullopt;
        return DecadeOffset(std::log10(c) - *lowDecade_);
    }

    // The offset of a point `decades` above the lowest decade of a logarithmic axis.
    double DecadeOffset(double decades) const { return RoundOffset(decades * ky_); }

    // The power of ten at or below a positive x: 10^k <= x < 10^(k + 1).
    static int DecadeAtOrBelow(double x)
    {
        int k = static_cast<int>(std::floor(std::log10(x)));
        if (std::pow(10.0, k + 1) <= x)
            ++k;
        else if (std::pow(10.0, k) > x)
            --k;
        return k;
    }

private:
    ConcentrationScale(double ky, std::optional<int> lowDecade) : ky_(ky), lowDecade_(lowDecade) {}

    double ky_;
    std::optional<int> lowDecade_;
};

// The label flags of drawText, for a label in its cell.
constexpr int LabelFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;

// QRect's intersects, contains and |, as the paint calls them for every label, tick and pixel it holds
// back: inline for rectangles of no negative size, as the graph's are, with QRect's own for any other.
// Valid rectangles, by far the most, take the shortest way.
inline bool Ordinary(const QRect& a, const QRect& b)
{
    return a.right() >= a.left() - 1 && a.bottom() >= a.top() - 1 && b.right() >= b.left() - 1 &&
           b.bottom() >= b.top() - 1;
}

inline bool Meets(const QRect& a, const QRect& b)
{
    if (!a.isValid() || !b.isValid()) [[unlikely]] {
        if (!Ordinary(a, b))
            return a.intersects(b);
        if (a.isNull() || b.isNull())
            return false;
    }
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

inline bool Holds(const QRect& a, const QRect& b)
{
    if (!a.isValid() || !b.isValid()) [[unlikely]] {
        if (!Ordinary(a, b))
            return a.contains(b);
        if (a.isNull() || b.isNull())
            return false;
    }
    return a.left() <= b.left() && b.right() <= a.right() && a.top() <= b.top() && b.bottom() <= a.bottom();
}

inline QRect Bound(const QRect& a, const QRect& b)
{
    if (!a.isValid() || !b.isValid()) [[unlikely]] {
        if (!Ordinary(a, b))
            return a | b;
        if (a.isNull())
            return b;
        if (b.isNull())
            return a;
    }
    return QRect(QPoint(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                 QPoint(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

// The smallest rectangle holding the points; an invalid one for none.
QRect BoxOf(std::span<const QPoint> points)
{
    if (points.empty())
        return QRect();
    int left = points.front().x(), right = left, top = points.front().y(), bottom = top;
    for (const QPoint& point : points) {
        left = std::min(left, point.x());
        right = std::max(right, point.x());
        top = std::min(top, point.y());
        bottom = std::max(bottom, point.y());
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The digits of a font as its glyphs, for the graph's whole-number labels, which it draws in the
// hundreds where a unit is less than a pixel: a label of digits is set straight from the glyphs at the
// places drawText gives them (one advance apart, the baseline an ascent below the cell's top) instead
// of laying out its text anew. Only for a font of a fixed pixel size whose digits all share one advance
// and whose labels of up to MaxDigits digits come out exactly as drawText draws them, every digit
// beside every other (no kerning, no other shapes): checked once per font and thread.
class DigitGlyphs {
public:
    static constexpr int MaxDigits = 20;  // more than the largest whole-number label has

    // The glyphs of `font`, or nothing when its labels must be drawn as text.
    static const DigitGlyphs* For(const QFont& font)
    {
        if (font.pixelSize() <= 0)
            return nullptr;
        thread_local std::map<QString, std::optional<DigitGlyphs>> made;
        const QString key = font.key();
        auto found = made.find(key);
        if (found == made.end())
            found = made.emplace(key, Make(font)).first;
        return found->second ? &*found->second : nullptr;
    }

    // Whether the label is digits only, few enough to be set from the glyphs.
    static bool Sets(QStringView text)
    {
        return !text.isEmpty() && text.size() <= MaxDigits &&
               std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    }

    // The width of such a label, as the font's metrics give it.
    int Width(QStringView text) const { return widths_[static_cast<std::size_t>(text.size())]; }

    // The smallest rectangle holding every pixel that such a label with its cell at `cell` inks, or
    // nothing when it is not known for this font.
    std::optional<QRect> Ink(QPoint cell, QStringView text) const
    {
        if (!InkKnown())
            return std::nullopt;
        return MeasuredInk(cell, text);
    }
    bool InkKnown() const { return inkKnown_; }

    // Adds to `pixels` those of such a label with its cell at `cell` and its `ink` that `cover` leaves,
    // when they are its first digit's alone and `cover` hides the rest of it; otherwise false, adding none.
    bool AddUncovered(QPoint cell, QStringView text, const QRect& ink, const QRect& cover,
                      std::vector<QPoint>& pixels) const
    {
        if (!inkKnown_ || !firstKnown_)
            return false;
        if (!ink.isValid() || cover.top() > ink.top() || cover.bottom() < ink.bottom() || cover.right() < ink.right() ||
            cover.left() > cell.x() + restLeft_)
            return false;
        for (const QPoint& pixel : firstInkByColumn_[static_cast<std::size_t>(text[0].unicode() - u'0')]) {
            if (pixel.x() + cell.x() >= cover.left())
                break;
            pixels.push_back(pixel + cell);
        }
        return true;
    }

    // Draws such a label in black with its cell's top-left pixel at `cell`.
    void Draw(QPainter& painter, QPoint cell, QStringView text) const
    {
        std::array<quint32, MaxDigits> glyphs{};
        std::array<QPointF, MaxDigits> positions{};
        const int count = static_cast<int>(text.size());
        for (int i = 0; i < count; ++i) {
            glyphs[static_cast<std::size_t>(i)] = digitGlyphs_[static_cast<std::size_t>(text[i].unicode() - u'0')];
            positions[static_cast<std::size_t>(i)] = QPointF(i * advance_, 0);
        }
        QGlyphRun run;
        run.setRawFont(rawFont_);
        run.setRawData(glyphs.data(), positions.data(), count);
        painter.setPen(Black);
        painter.drawGlyphRun(QPointF(cell.x(), cell.y() + ascent_), run);
    }

private:
    static std::optional<DigitGlyphs> Make(const QFont& font)
    {
        const QFontMetricsF metrics(font);
        DigitGlyphs digits;
        digits.rawFont_ = QRawFont::fromFont(font);
        digits.advance_ = metrics.horizontalAdvance(QLatin1Char('0'));
        digits.ascent_ = metrics.ascent();
        const QList<quint32> indexes = digits.rawFont_.glyphIndexesForString(QStringLiteral("0123456789"));
        if (!digits.rawFont_.isValid() || indexes.size() != 10 || !(digits.advance_ > 0))
            return std::nullopt;
        std::copy(indexes.begin(), indexes.end(), digits.digitGlyphs_.begin());
        for (int n = 0; n <= MaxDigits; ++n)
            digits.widths_[static_cast<std::size_t>(n)] = QFontMetrics(font).horizontalAdvance(QString(n, u'0'));
        // Each digit followed by every digit, "d0d1...d9": every pair, at every place of a long label.
        std::vector<Inked> inked;
        for (char d = '0'; d <= '9'; ++d) {
            QString label;
            for (char next = '0'; next <= '9'; ++next)
                label += QLatin1String(std::array{d, next}.data(), 2);
            if (metrics.horizontalAdvance(label) != label.size() * digits.advance_ ||
                digits.Width(label) != QFontMetrics(font).horizontalAdvance(label))
                return std::nullopt;
            const QRect cell(2, 2, digits.Width(label), QFontMetrics(font).height());
            QImage text(cell.width() + 4, cell.height() + 4, QImage::Format_RGB32);
            text.fill(White);
            QImage set = text;
            QPainter textPainter(&text);
            textPainter.setFont(font);
            textPainter.setPen(Black);
            textPainter.drawText(cell, LabelFlags, label);
            textPainter.end();
            QPainter setPainter(&set);
            digits.Draw(setPainter, cell.topLeft(), label);
            setPainter.end();
            if (set != text)
                return std::nullopt;
            inked.push_back({cell.topLeft(), label, set});
        }
        digits.inkKnown_ = digits.MeasureInk(font, inked);
        return digits;
    }

    QRect MeasuredInk(QPoint cell, QStringView text) const
    {
        // The union of the digits' boxes, as Bound gives it, at the cost of a few comparisons a digit.
        int left = std::numeric_limits<int>::max(), top = left;
        int right = std::numeric_limits<int>::min(), bottom = right;
        for (int i = 0; i < static_cast<int>(text.size()); ++i) {
            const QRect& digit = ink_[static_cast<std::size_t>(i)][static_cast<std::size_t>(text[i].unicode() - u'0')];
            if (digit.isNull())
                continue;
            left = std::min(left, digit.left());
            top = std::min(top, digit.top());
            right = std::max(right, digit.right());
            bottom = std::max(bottom, digit.bottom());
        }
        if (left > right)
            return QRect().translated(cell);
        return QRect(QPoint(left, top) + cell, QPoint(right, bottom) + cell);
    }

    // A label as drawn for the checks: its cell's top-left pixel, its text and its picture.
    struct Inked {
        QPoint cell;
        QString text;
        QImage image;
    };

    // The pixels a digit inks at each place of a label, measured one digit at a time. They are known
    // only where the font sets its digits in solid black, so that the ink of a label is the union of
    // its digits' and black drawn over it changes nothing; the labels drawn above must have exactly
    // the ink those measures give them.
    bool MeasureInk(const QFont& font, const std::vector<Inked>& labels)
    {
        const int height = QFontMetrics(font).height();
        constexpr int Margin = 8;
        const int width = static_cast<int>(std::ceil(advance_)) + 2 * Margin;
        QImage image(width, height + 2 * Margin, QImage::Format_RGB32);
        for (int place = 0; place < MaxDigits; ++place) {
            // The place's offset in whole pixels moves the picture along; its fraction stays.
            const int whole = static_cast<int>(std::floor(place * advance_));
            for (int digit = 0; digit < 10; ++digit) {
                image.fill(White);
                QPainter painter(&image);
                painter.setPen(Black);
                QGlyphRun run;
                run.setRawFont(rawFont_);
                const quint32 glyph = digitGlyphs_[static_cast<std::size_t>(digit)];
                const QPointF position(place * advance_ - whole, 0);
                run.setRawData(&glyph, &position, 1);
                painter.drawGlyphRun(QPointF(Margin, Margin + ascent_), run);
                painter.end();
                const std::optional<QRect> ink = InkOf(image);
                if (!ink)
                    return false;
                QRect& measured = ink_[static_cast<std::size_t>(place)][static_cast<std::size_t>(digit)];
                measured = ink->translated(whole - Margin, -Margin);
                if (place == 0) {
                    std::vector<QPoint>& first = firstInk_[static_cast<std::size_t>(digit)];
                    first = BlackPixels(image, QPoint(-Margin, -Margin));
                    std::vector<QPoint>& byColumn = firstInkByColumn_[static_cast<std::size_t>(digit)];
                    byColumn = first;
                    std::stable_sort(byColumn.begin(), byColumn.end(),
                                     [](const QPoint& a, const QPoint& b) { return a.x() < b.x(); });
                }
                if (ink->isValid() && (ink->left() == 0 || ink->top() == 0 || ink->right() == width - 1 ||
                                       ink->bottom() == image.height() - 1))
                    return false;  // it may reach beyond the picture
            }
        }
        for (const Inked& label : labels) {
            const std::optional<QRect> ink = InkOf(label.image);
            if (!ink || *ink != MeasuredInk(label.cell, label.text))
                return false;
        }
        // Left of every later place's ink, a label's pixels are its first digit's alone.
        restLeft_ = std::numeric_limits<int>::max();
        for (std::size_t place = 1; place < MaxDigits; ++place)
            for (const QRect& ink : ink_[place])
                if (ink.isValid())
                    restLeft_ = std::min(restLeft_, ink.left());
        firstKnown_ = true;
        for (const Inked& label : labels) {
            std::vector<QPoint> left;
            for (const QPoint& pixel : BlackPixels(label.image, -label.cell))
                if (pixel.x() < restLeft_)
                    left.push_back(pixel);
            std::vector<QPoint> first;
            for (const QPoint& pixel : firstInk_[static_cast<std::size_t>(label.text[0].unicode() - u'0')])
                if (pixel.x() < restLeft_)
                    first.push_back(pixel);
            firstKnown_ = firstKnown_ && left == first;
        }
        return true;
    }

    // The black pixels of a picture, row by row, moved by `offset`.
    static std::vector<QPoint> BlackPixels(const QImage& image, QPoint offset)
    {
        std::vector<QPoint> pixels;
        const QRgb black = Black.rgb();
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (row[x] == black)
                    pixels.emplace_back(x + offset.x(), y + offset.y());
        }
        return pixels;
    }

    // The smallest rectangle holding the image's pixels that are not white (none: an invalid one),
    // or nothing when one of them is not black.
    static std::optional<QRect> InkOf(const QImage& image)
    {
        QRect ink;
        const QRgb white = White.rgb();
        const QRgb black = Black.rgb();
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (row[x] == white)
                    continue;
                if (row[x] != black)
                    return std::nullopt;
                ink |= QRect(x, y, 1, 1);
            }
        }
        return ink;
    }

    QRawFont rawFont_;
    std::array<quint32, 10> digitGlyphs_{};
    qreal advance_ = 0;
    qreal ascent_ = 0;
    std::array<int, MaxDigits + 1> widths_{};  // of a label of n digits
    bool inkKnown_ = false;
    std::array<std::vector<QPoint>, 10> firstInk_;  // the pixels of each digit at the first place
    std::array<std::vector<QPoint>, 10> firstInkByColumn_;  // ... column by column, from the left
    int restLeft_ = 0;  // left of this column, only the first place inks
    bool firstKnown_ = false;  // and a label's pixels there are its first digit's
    std::array<std::array<QRect, 10>, MaxDigits> ink_{};  // of each digit at each place, from the cell's corner
};

// The surface with the drawing operations of the graph, in their raster conventions: a line covers
// its start pixel but not its end pixel, and a rectangle from (x1, y1) to (x2, y2) covers x1 .. x2 - 1
// and y1 .. y2 - 1. Only whole, finite coordinates on or near the surface ever reach the painter.
// On a pixel device the lines and rings are set pixel by pixel; on a vector device (a drawing file)
// they become real lines and ellipses through the same pixel centres, so the drawing scales cleanly.
class Surface {
public:
    Surface(QPainter& painter, QSize size)
        : painter_(painter),
          width_(size.width()),
          height_(size.height()),
          vector_(painter.paintEngine() != nullptr && painter.paintEngine()->type() != QPaintEngine::Raster)
    {
    }

    int Width() const { return width_; }
    int Height() const { return height_; }

    ~Surface() { Settle(); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    void FillRect(int left, int top, int right, int bottom, const QColor& colour)
    {
        const QRect rect(QPoint(left, top), QPoint(right - 1, bottom - 1));
        Reach(rect);
        painter_.fillRect(rect, colour);
    }

    // Draws the label still held back, before the painter is used other than through the surface.
    void Settle()
    {
        FillHeldWhite();
        DrawHeldInk([](const HeldInk&) { return true; });
    }

    // The outline of a rectangle, one pixel wide on its outermost pixels.
    void FrameRect(int left, int top, int right, int bottom, const QColor& colour)
    {
        FillRect(left, top, right, top + 1, colour);
        FillRect(left, bottom - 1, right, bottom, colour);
        FillRect(left, top, left + 1, bottom, colour);
        FillRect(right - 1, top, right, bottom, colour);
    }

    // A 4 x 4 ellipse with its top-left pixel at (left, top): a ring with open corners, filled.
    void Marker(Position topLeft, const QColor& pen, const QColor& brush)
    {
        if (!std::isfinite(topLeft.x) || !std::isfinite(topLeft.y) || topLeft.x <= -4 || topLeft.y <= -4 ||
            topLeft.x >= width_ || topLeft.y >= height_)
            return;
        const int x = static_cast<int>(topLeft.x);
        const int y = static_cast<int>(topLeft.y);
        Reach(QRect(x, y, 4, 4));
        if (vector_) {
            painter_.setPen(QPen(pen, 1));
            painter_.setBrush(brush);
            painter_.drawEllipse(QRectF(x + 0.5, y + 0.5, 3, 3));
            painter_.setBrush(Qt::NoBrush);
            return;
        }
        FillRect(x + 1, y + 1, x + 3, y + 3, brush);
        FillRect(x + 1, y, x + 3, y + 1, pen);
        FillRect(x + 1, y + 3, x + 3, y + 4, pen);
        FillRect(x, y + 1, x + 1, y + 3, pen);
        FillRect(x + 3, y + 1, x + 4, y + 3, pen);
    }

    int TextWidth(const QString& text) const
    {
        if (const DigitGlyphs* digits = Digits(); digits && DigitGlyphs::Sets(text))
            return digits->Width(text);
        return painter_.fontMetrics().horizontalAdvance(text);
    }
    // Whether every digit of the font is as wide as the others, and a run of them as wide as their sum
    // (tabular figures, as the usual sans-serif faces have): then a whole number's width follows from
    // its count of digits alone.
    bool DigitsShareOneWidth() const
    {
        if (!tabularDigits_) {
            const QFontMetrics metrics = painter_.fontMetrics();
            const int zero = metrics.horizontalAdvance(QLatin1Char('0'));
            bool same = metrics.horizontalAdvance(QStringLiteral("0123456789")) == 10 * zero;
            for (char digit = '1'; same && digit <= '9'; ++digit)
                same = metrics.horizontalAdvance(QLatin1Char(digit)) == zero;
            tabularDigits_ = same;
        }
        return *tabularDigits_;
    }
    int TextHeight() const
    {
        if (!textHeight_)
            textHeight_ = painter_.fontMetrics().height();
        return *textHeight_;
    }

    // The opaque white cell of a label with its top-left corner given.
    QRect LabelCell(int left, int top, const QString& text) const
    {
        return QRect(left, top, TextWidth(text), TextHeight());
    }

    // Whether the white `cover` hides every pixel that the label with its top-left corner given inks;
    // known only for a label set from the digit glyphs.
    bool Hides(const QRect& cover, int left, int top, const QString& text) const
    {
        const DigitGlyphs* digits = Digits();
        if (!digits || !DigitGlyphs::Sets(text))
            return false;
        const std::optional<QRect> ink = digits->Ink(QPoint(left, top), text);
        return ink && ink->isValid() && Holds(cover, *ink);
    }

    // Text with its top-left corner given, black on an opaque white cell; without `inked`, a cell
    // whose text a later one hides, so that only the cell shows.
    void Text(int left, int top, const QString& text, bool inked = true)
    {
        if (left >= width_ || top >= height_)
            return;
        const QRect cell = LabelCell(left, top, text);
        if (!Meets(cell, QRect(0, 0, width_, height_)))
            return;
        const DigitGlyphs* digits = Digits();
        const bool set = digits && DigitGlyphs::Sets(text);
        if (set && !inked && digits->InkKnown()) {
            HoldWhite(cell);  // held as the cells of the labels around it
            return;
        }
        const std::optional<QRect> ink = set ? digits->Ink(cell.topLeft(), text) : std::nullopt;
        if (!ink) {
            Settle();
            painter_.fillRect(cell, White);
            if (set) {
                digits->Draw(painter_, cell.topLeft(), text);
                return;
            }
            painter_.setPen(Black);
            painter_.drawText(cell, LabelFlags, text);
            return;
        }
        HoldWhite(cell);
        if (inked && ink->isValid())
            held_.push_back(HeldInk::Label(*ink, cell.topLeft(), text));
    }

    // Adds the pixels of one line to the pending ones; Flush draws them.
    void AddLine(Position from, Position to)
    {
        // Coordinates this far out only come from values beyond any sensible data; they are cut to
        // the surface first, which keeps the integer stepping below exact and in range.
        constexpr double ExactRange = 1 << 28;
        const auto near = [&](Position p) { return std::fabs(p.x) <= ExactRange && std::fabs(p.y) <= ExactRange; };
        if (vector_ || !near(from) || !near(to)) {
            AddCutLine(from, to);
            return;
        }
        RasterLine(static_cast<std::int64_t>(from.x), static_cast<std::int64_t>(from.y),
                   static_cast<std::int64_t>(to.x), static_cast<std::int64_t>(to.y));
    }

    void Line(Position from, Position to, const QColor& colour)
    {
        const bool alone = pending_.empty();
        AddLine(from, to);
        // Both coordinates move one way along a line, so its first and last pixels span its box.
        if (alone && !pending_.empty())
            Flush(colour, BoxOf(std::array{pending_.front(), pending_.back()}));
        else
            Flush(colour);
    }

    // Draws the pending pixels, which `box` holds when it is given.
    void Flush(const QColor& colour, std::optional<QRect> box = std::nullopt)
    {
        const bool black = colour == Black;
        if (!pending_.empty() && (black || !held_.empty() || heldWhite_)) {
            const QRect reached = box ? *box : BoxOf(pending_);
            if (black && !vector_) {
                HoldBlack(reached);
                pending_.clear();
                return;
            }
            Reach(reached);
        }
        if (!pending_.empty()) {
            painter_.setPen(QPen(colour, 1));
            painter_.drawPoints(pending_.data(), static_cast<int>(pending_.size()));
        }
        pending_.clear();
        if (!polylines_.empty()) {
            painter_.setPen(QPen(colour, 1, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
            for (const QPolygonF& polyline : polylines_)
                painter_.drawPolyline(polyline);
        }
        polylines_.clear();
    }

private:
    // A line cut to the surface first: on a vector device, or with an end far beyond the surface.
    void AddCutLine(Position from, Position to)
    {
        if (!ClipToSurface(from, to))
            return;
        if (vector_) {
            AddVectorLine(from, to);
            return;
        }
        RasterLine(static_cast<std::int64_t>(from.x), static_cast<std::int64_t>(from.y),
                   static_cast<std::int64_t>(to.x), static_cast<std::int64_t>(to.y));
    }

    // A line from pixel centre to pixel centre; one that starts where the last ended continues it.
    void AddVectorLine(Position from, Position to)
    {
        if (from.x == to.x && from.y == to.y)
            return;
        const QPointF start(from.x + 0.5, from.y + 0.5);
        if (polylines_.empty() || polylines_.back().back() != start)
            polylines_.push_back(QPolygonF{start});
        polylines_.back().append(QPointF(to.x + 0.5, to.y + 0.5));
    }

    // The pixels of the line from (x0, y0) up to, not including, (x1, y1) that lie on the surface:
    // one per step along the longer axis, the other coordinate rounded, halfway cases toward the start.
    void RasterLine(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1)
    {
        const std::int64_t dx = x1 - x0;
        const std::int64_t dy = y1 - y0;
        const std::int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
        if (steps == 0)
            return;
        const bool alongX = std::llabs(dx) >= std::llabs(dy);
        const std::int64_t major0 = alongX ? x0 : y0;
        const std::int64_t minor0 = alongX ? y0 : x0;
        const std::int64_t majorStep = (alongX ? dx : dy) < 0 ? -1 : 1;
        const std::int64_t minorDelta = alongX ? dy : dx;
        const std::int64_t minorSign = minorDelta < 0 ? -1 : 1;
        const std::int64_t minorLength = std::llabs(minorDelta);
        const std::int64_t majorSize = alongX ? width_ : height_;
        const std::int64_t minorSize = alongX ? height_ : width_;

        // Only the steps whose major coordinate lies on the surface.
        std::int64_t first = 0;
        std::int64_t last = steps - 1;
        if (majorStep > 0) {
            first = std::max<std::int64_t>(first, -major0);
            last = std::min(last, majorSize - 1 - major0);
        } else {
            first = std::max(first, major0 - (majorSize - 1));
            last = std::min(last, major0);
        }
        for (std::int64_t i = first; i <= last; ++i) {
            const std::int64_t major = major0 + i * majorStep;
            const std::int64_t minor = minor0 + minorSign * ((2 * i * minorLength + steps - 1) / (2 * steps));
            if (minor < 0 || minor >= minorSize)
                continue;
            pending_.push_back(alongX ? QPoint(static_cast<int>(major), static_cast<int>(minor))
                                      : QPoint(static_cast<int>(minor), static_cast<int>(major)));
        }
    }

    // Labels and black lines are held back while a later label may cover them: a label one pixel
    // further along covers all of the one before but one strip, which its digits often leave bare,
    // and the mark of its tick. Their white cells are held as one rectangle while each adds a strip
    // to it, and filled before the black drawn after them; black drawn over black ink is the same,
    // so held black is kept in any order. Everything held is drawn before anything else reaches it.
    struct HeldInk {
        QRect box;  // holds every pixel it inks
        QPoint cell;  // a label's, when it has digits
        std::array<char16_t, DigitGlyphs::MaxDigits> digits{};  // a label's, copied: its text may change
        int digitCount = 0;
        std::vector<QPoint> points;  // otherwise
        bool leftOver = false;  // the points are what later labels left of earlier ones

        static HeldInk Label(const QRect& box, QPoint cell, QStringView text)
        {
            HeldInk ink;
            ink.box = box;
            ink.cell = cell;
            ink.digitCount = static_cast<int>(text.size());
            std::copy(text.utf16(), text.utf16() + text.size(), ink.digits.begin());
            return ink;
        }
        bool IsLabel() const { return digitCount > 0; }
        QStringView Text() const { return QStringView(digits.data(), digitCount); }
    };

    void Reach(const QRect& area)
    {
        if ((heldWhite_ && Meets(*heldWhite_, area)) ||
            std::any_of(held_.begin(), held_.end(), [&](const HeldInk& ink) { return Meets(ink.box, area); }))
            Settle();
    }

    // A white cell: the held black it covers is dropped, the rest it reaches drawn first.
    void HoldWhite(const QRect& cell)
    {
        const auto reaches = [&](const HeldInk& ink) { return Meets(ink.box, cell); };
        // A label the cell hides but for a strip of its first digit leaves just that strip's pixels; the
        // strips are held apart from what the cell reaches.
        strips_.clear();
        bool reached = false;
        for (HeldInk& ink : held_) {
            if (Holds(cell, ink.box) ||
                (ink.IsLabel() && reaches(ink) && Digits()->AddUncovered(ink.cell, ink.Text(), ink.box, cell, strips_)))
                Drop(ink);
            else
                reached = reached || reaches(ink);
        }
        std::erase_if(held_, [](const HeldInk& ink) { return !ink.IsLabel() && ink.points.empty(); });
        HoldLeftOver(cell);
        if (reached) {
            FillHeldWhite();
            DrawHeldInk(reaches);
        }
        // Two rectangles fill their bounding one when they share a side's span and touch or overlap.
        const auto joins = [](const QRect& a, const QRect& b) {
            const bool rows = a.top() == b.top() && a.bottom() == b.bottom() && b.left() <= a.right() + 1 &&
                              a.left() <= b.right() + 1;
            const bool columns = a.left() == b.left() && a.right() == b.right() && b.top() <= a.bottom() + 1 &&
                                 a.top() <= b.bottom() + 1;
            return rows || columns || Holds(a, b) || Holds(b, a);
        };
        if (heldWhite_ && joins(*heldWhite_, cell)) {
            heldWhite_ = Bound(*heldWhite_, cell);
            return;
        }
        FillHeldWhite();
        heldWhite_ = cell;
    }

    // The strips that `cell` left of the labels it covers (strips_), held with the strips held last
    // while `cell` reaches none of them: the strips of a row of labels, each a pixel or two along, stay
    // one entry beside the labels still to come.
    void HoldLeftOver(const QRect& cell)
    {
        if (strips_.empty())
            return;
        const QRect box = BoxOf(strips_);
        const auto last = std::find_if(held_.rbegin(), held_.rend(), [](const HeldInk& ink) { return ink.leftOver; });
        if (last != held_.rend() && !Meets(Bound(last->box, box), cell)) {
            last->box = Bound(last->box, box);
            last->points.insert(last->points.end(), strips_.begin(), strips_.end());
            return;
        }
        HeldInk& strips = held_.emplace_back();
        strips.box = box;
        strips.points = std::move(spare_);
        strips.points.assign(strips_.begin(), strips_.end());
        strips.leftOver = true;
    }

    // Lets held ink go undrawn, keeping the storage of its points for the next black held.
    void Drop(HeldInk& ink)
    {
        if (ink.points.capacity() > spare_.capacity()) {
            spare_ = std::move(ink.points);
            spare_.clear();
        }
        ink = {};
    }

    // Black points, held with the points of lines held last, if any of the last two entries but strips
    // that labels left holds such points.
    void HoldBlack(const QRect& box)
    {
        HeldInk* lines = nullptr;
        int seen = 0;
        for (auto ink = held_.rbegin(); ink != held_.rend() && seen < 2 && !lines; ++ink) {
            if (ink->leftOver)
                continue;
            ++seen;
            if (!ink->IsLabel())
                lines = &*ink;
        }
        if (!lines) {
            lines = &held_.emplace_back();
            lines->points = std::move(spare_);
        }
        lines->box = Bound(lines->box, box);
        lines->points.insert(lines->points.end(), pending_.begin(), pending_.end());
    }

    void FillHeldWhite()
    {
        if (heldWhite_)
            painter_.fillRect(*heldWhite_, White);
        heldWhite_.reset();
    }

    // Draws the held black that `which` picks, the points in one go, and lets it go.
    template <typename Which>
    void DrawHeldInk(Which&& which)
    {
        std::vector<QPoint> points;
        QRect box;
        for (const HeldInk& ink : held_) {
            if (!which(ink))
                continue;
            if (!ink.IsLabel()) {
                points.insert(points.end(), ink.points.begin(), ink.points.end());
                box = Bound(box, ink.box);
            } else {
                Digits()->Draw(painter_, ink.cell, ink.Text());
            }
        }
        std::erase_if(held_, which);
        if (points.empty())
            return;
        if (!WholePixels() || painter_.testRenderHint(QPainter::Antialiasing)) {
            painter_.setPen(QPen(Black, 1));
            painter_.drawPoints(points.data(), static_cast<int>(points.size()));
            return;
        }
        // On whole pixels a black point is a black pixel, so points side by side along a row (the ticks
        // along an axis, one to a column) go as the long runs they make, the rest as points. The rows are
        // laid out as bits over the points' box, where that box is small beside their number.
        const std::vector<QPoint> loose = FillRowRuns(points, box);
        if (!loose.empty()) {
            painter_.setPen(QPen(Black, 1));
            painter_.drawPoints(loose.data(), static_cast<int>(loose.size()));
        }
    }

    // Fills the runs of black points along the rows of `box` that are long enough to be cheaper as
    // rectangles, and returns the other points. A column's short runs are not: they stay points.
    std::vector<QPoint> FillRowRuns(const std::vector<QPoint>& points, const QRect& box)
    {
        constexpr int LongRun = 8;  // shorter runs cost less as points
        const int lines = box.height();
        const std::size_t words = (static_cast<std::size_t>(box.width()) + 63) / 64;
        // The bits cost far less than the points they save, unless the box is nearly empty.
        if (!box.isValid() || words * static_cast<std::size_t>(lines) > 16 * points.size())
            return points;
        std::vector<std::uint64_t> bits(words * static_cast<std::size_t>(lines));
        for (const QPoint& point : points) {
            const auto x = static_cast<std::size_t>(point.x() - box.left());
            bits[static_cast<std::size_t>(point.y() - box.top()) * words + x / 64] |= std::uint64_t{1} << (x % 64);
        }
        std::vector<QPoint> rest;
        for (int line = 0; line < lines; ++line) {
            const std::uint64_t* bitsOfLine = bits.data() + static_cast<std::size_t>(line) * words;
            // The first bit at or after `at` that is set (or clear); past the line when there is none.
            const auto next = [&](std::size_t at, bool set) {
                std::size_t word = at / 64;
                if (word >= words)
                    return words * 64;
                std::uint64_t w = (set ? bitsOfLine[word] : ~bitsOfLine[word]) & (~std::uint64_t{0} << (at % 64));
                while (w == 0) {
                    if (++word == words)
                        return words * 64;
                    w = set ? bitsOfLine[word] : ~bitsOfLine[word];
                }
                return word * 64 + static_cast<std::size_t>(std::countr_zero(w));
            };
            for (std::size_t at = next(0, true); at < words * 64; at = next(at, true)) {
                const std::size_t end = next(at, false);
                const int first = static_cast<int>(at);
                const int length = static_cast<int>(end - at);
                const QPoint start = box.topLeft() + QPoint(first, line);
                if (length >= LongRun)
                    painter_.fillRect(QRect(start, QSize(length, 1)), Black);
                else
                    for (int i = 0; i < length; ++i)
                        rest.push_back(start + QPoint(i, 0));
                at = end;
            }
        }
        return rest;
    }

    // Whether the painter maps the surface's pixels onto the device's one for one.
    bool WholePixels() const
    {
        const QTransform& transform = painter_.deviceTransform();
        return transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx()) &&
               transform.dy() == std::floor(transform.dy());
    }

    // The digit images of the painter's font, where they draw what drawText would: on pixels, at
    // whole-pixel offsets.
    const DigitGlyphs* Digits() const
    {
        if (!digits_) {
            digits_ = !vector_ && WholePixels() ? DigitGlyphs::For(painter_.font()) : nullptr;
        }
        return *digits_;
    }

    // Cuts the line to the surface and a small margin around it (Liang-Barsky), whole coordinates;
    // false when nothing of it is left. The margin keeps a cut end off the surface, where its
    // omitted end pixel would have been.
    bool ClipToSurface(Position& from, Position& to) const
    {
        constexpr double Margin = 2;
        static constexpr double Far = 1e15;  // no slope a surface can show changes by cutting here first
        const auto bound = [](double v) { return std::clamp(v, -Far, Far); };
        const double fromX = bound(from.x), fromY = bound(from.y);
        const double dx = bound(to.x) - fromX;
        const double dy = bound(to.y) - fromY;
        double enter = 0;
        double leave = 1;
        const auto edge = [&](double p, double q) {  // keeps the part where p * s <= q
            if (p == 0)
                return q >= 0;
            const double s = q / p;
            if (p < 0) {
                if (s > leave)
                    return false;
                enter = std::max(enter, s);
            } else {
                if (s < enter)
                    return false;
                leave = std::min(leave, s);
            }
            return true;
        };
        if (!edge(-dx, fromX + Margin) || !edge(dx, width_ + Margin - fromX) || !edge(-dy, fromY + Margin) ||
            !edge(dy, height_ + Margin - fromY))
            return false;
        from = {RoundOffset(fromX + enter * dx), RoundOffset(fromY + enter * dy)};
        to = {RoundOffset(fromX + leave * dx), RoundOffset(fromY + leave * dy)};
        return true;
    }

    QPainter& painter_;
    int width_;
    int height_;
    bool vector_;
    std::vector<QPoint> pending_;
    std::vector<QPolygonF> polylines_;
    mutable std::optional<bool> tabularDigits_;
    mutable std::optional<int> textHeight_;  // the font stays as it is while the surface draws
    mutable std::optional<const DigitGlyphs*> digits_;
    std::vector<HeldInk> held_;
    std::vector<QPoint> strips_;  // what the latest white cell left of the labels it covers
    std::vector<QPoint> spare_;  // empty, with the storage of points let go
    std::optional<QRect> heldWhite_;
};

// The experimental points: a small red ring filled white for each, centred on its place in the plot.
// A point without a place on the axis (0 or below on the logarithmic one) is left out.
void DrawPointMarkers(Surface& surface, const Experiment& experiment, double kx, const ConcentrationScale& scale)
{
    const int count = std::max(experiment.PointCount, 0);
    for (int i = 0; i < count; ++i) {
        const double px = RoundOffset(experiment.PointTime[i] * kx);
        const std::optional<double> py = scale.Offset(experiment.PointConc[i]);
        if (py)
            surface.Marker({px + (AxisX - 2), surface.Height() - (BaselineGap + 2) - *py}, Red, White);
    }
}

// The rows left out of the fit: a blue ring, hollow, at the place of a pre-dose row, and on the time
// axis at the time of a value below the limit of quantification, which has no concentration.
void DrawNotFittedMarkers(Surface& surface, const Experiment& experiment, double kx, const ConcentrationScale& scale)
{
    for (const NotFittedRow& row : experiment.NotFitted) {
        const double px = RoundOffset(row.time * kx);
        const std::optional<double> py = row.concentration ? scale.Offset(*row.concentration) : 0.0;
        if (py)
            surface.Marker({px + (AxisX - 2), surface.Height() - (BaselineGap + 2) - *py}, Blue, Qt::transparent);
    }
}

// The ticks of one axis in their order. Where the next tick lands on the same pixel with a label at
// least as wide, it covers this tick's mark and label completely (the same line, then an opaque cell
// over the earlier one), so only the last of such a run is drawn: the picture is the same, and a paint
// stays quick when a unit is far less than a pixel, as with concentrations in the thousands. A whole
// number's label is built and measured only when it is drawn: while the font's digits share one width,
// a larger whole number is never narrower, so each later one of a run covers the one before. A tick
// whose mark and label the next one hides (its opaque cell over them) draws only its own cell.
// DrawTick: void(double position, const QString& label, bool inked); HidesTick: bool(double later,
// const QString& laterLabel, double earlier, const QString& earlierLabel).
template <typename DrawTick, typename HidesTick>
class TickRun {
public:
    TickRun(const Surface& surface, DrawTick draw, HidesTick hides)
        : surface_(surface), draw_(std::move(draw)), hides_(std::move(hides))
    {
    }

    void Add(double position, QString label)
    {
        next_ = std::move(label);
        AddNext(position);
    }

    // Whether a tick labelled with a whole number up to `maximum` covers the earlier ones at its place.
    bool CoversEarlierWholeNumbers(double maximum) const
    {
        return maximum < ExactWholeNumbers && surface_.DigitsShareOneWidth();
    }

    // A tick labelled with the whole number `value`, larger than any added before.
    void AddWholeNumber(double position, double value)
    {
        if (pending_ && position_ == position && value_ && CoversEarlierWholeNumbers(value)) {
            value_ = value;  // covers the pending tick
            width_.reset();
            return;
        }
        SetTickLabel(next_, value);
        AddNext(position);
        value_ = value;
    }

    // Draws the tick still waiting, after the last one was added.
    void Finish()
    {
        if (pending_)
            draw_(position_, PendingLabel(), true);
        pending_ = false;
    }

private:
    // The tick labelled next_, which becomes the pending one.
    void AddNext(double position)
    {
        const int width = surface_.TextWidth(next_);
        if (pending_ && !(position_ == position && width >= PendingWidth())) {
            const QString& label = PendingLabel();
            draw_(position_, label, !hides_(position, next_, position_, label));
            pending_ = false;
        }
        Hold(position);
        std::swap(label_, next_);
        width_ = width;
    }

    void Hold(double position)
    {
        pending_ = true;
        position_ = position;
        value_.reset();
        width_.reset();
    }

    const QString& PendingLabel()
    {
        if (value_ && !width_)
            SetTickLabel(label_, *value_);
        return label_;
    }

    int PendingWidth()
    {
        if (!width_)
            width_ = surface_.TextWidth(PendingLabel());
        return *width_;
    }

    const Surface& surface_;
    DrawTick draw_;
    HidesTick hides_;
    bool pending_ = false;  // a tick waits to be drawn: the last one seen
    double position_ = 0;
    std::optional<double> value_;  // the whole number of the pending tick, when it has one
    QString label_;  // the pending tick's label, once built
    QString next_;  // the label of the tick being added
    std::optional<int> width_;  // ... and its width, once measured
};

// The time ticks: a tick below the time axis every hour, with its minutes written under it.
void DrawTimeTicks(Surface& surface, double maxTime, double kx)
{
    const int baseline = surface.Height() - BaselineGap;
    const int widestLabel = surface.TextWidth(TickLabel(std::floor(maxTime)));
    const TickPlan plan =
        PlanTicks(maxTime, TimeTickStep, TimeCounterRange, surface.Width() - TimeMargins, widestLabel + 6);
    // A label further along leaves a strip of the one before it bare.
    const auto hidesNone = [](double, const QString&, double, const QString&) { return false; };
    TickRun ticks(
        surface,
        [&](double x, const QString& label, bool) {
            surface.Line({x, double(baseline)}, {x, double(baseline + TickLength)}, Black);
            surface.Text(static_cast<int>(x) - 3, baseline + 15, label);
        },
        hidesNone);
    const auto place = [&](double t) { return AxisX + RoundOffset(t * kx); };
    ForEachTick(maxTime, plan, ticks.CoversEarlierWholeNumbers(maxTime), place, [&](double t, double x) {
        if (std::fabs(x) < 1e9)
            ticks.AddWholeNumber(x, t);
    });
    ticks.Finish();
}

// The concentration ticks, each five pixels left of the axis with its label (if any) beside it. On the
// linear axis the label's left edge stands at x = 20, as designed. On the logarithmic one it ends
// 2 pixels short of the tick, so that a label such as "0,001" stays clear of the axis; one too wide
// for the margin goes first, and its tick is drawn over it. On the linear axis a label a pixel or two
// higher and at least as wide often hides the one below it and that one's mark.
auto ConcentrationTickRun(Surface& surface, bool logAxis)
{
    constexpr int LinearLabelLeft = 20;
    const auto draw = [&surface, logAxis](double y, const QString& label, bool inked) {
        const auto mark = [&] { surface.Line({double(AxisX), y}, {double(AxisX - TickLength), y}, Black); };
        if (!logAxis) {
            if (inked)
                mark();
            surface.Text(LinearLabelLeft, static_cast<int>(y) - 5, label, inked);
            return;
        }
        if (!label.isEmpty())
            surface.Text(std::max(1, AxisX - TickLength - 2 - surface.TextWidth(label)), static_cast<int>(y) - 5, label);
        mark();
    };
    const auto hides = [&surface, logAxis](double later, const QString& laterLabel, double earlier,
                                           const QString& earlierLabel) {
        if (logAxis)
            return false;
        const QRect cover = surface.LabelCell(LinearLabelLeft, static_cast<int>(later) - 5, laterLabel);
        const int row = static_cast<int>(earlier);
        // The mark lies within the box of its ends.
        return Holds(cover, QRect(QPoint(AxisX - TickLength, row), QPoint(AxisX, row))) &&
               surface.Hides(cover, LinearLabelLeft, row - 5, earlierLabel);
    };
    return TickRun(surface, draw, hides);
}

// The concentration ticks: a tick left of the axis at every whole mkg/ml, its value beside it.
void DrawConcentrationTicks(Surface& surface, double maxConc, const ConcentrationScale& scale)
{
    const int baseline = surface.Height() - BaselineGap;
    const TickPlan plan =
        PlanTicks(maxConc, ConcTickStep, ConcCounterRange, surface.Height() - ConcMargins, surface.TextHeight());
    auto ticks = ConcentrationTickRun(surface, false);
    const auto place = [&](double c) { return baseline - *scale.Offset(c); };
    ForEachTick(maxConc, plan, ticks.CoversEarlierWholeNumbers(maxConc), place, [&](double c, double y) {
        if (std::fabs(y) < 1e9)
            ticks.AddWholeNumber(y, c);
    });
    ticks.Finish();
}

// The fewest decades from one label to the next, 1, 2, 5, 10, 20 ..., that leave a label's height
// between them.
int LabelledDecadeStep(double decadePixels, int labelHeight)
{
    constexpr int Widest = 1000;  // more decades than a double holds: only 10^0 is labelled
    for (int decade = 1; decade < Widest; decade *= 10)
        for (const int factor : {1, 2, 5})
            if (decade * factor * decadePixels >= labelHeight)
                return decade * factor;
    return Widest;
}

// The logarithmic concentration ticks: a labelled tick at every power of ten from the axis's lowest
// decade up to MaxConc, and unlabelled ones at 2 .. 9 times each power. Where the decades lie closer
// than a label's height, only every 2nd, 5th, 10th, 20th ... power of ten keeps its label, those lying
// closer than 2 pixels keep only the labelled ticks, and the multiples show only where a decade spans
// at least 20 pixels; so there are never more ticks than pixels.
void DrawLogConcentrationTicks(Surface& surface, double maxConc, const ConcentrationScale& scale,
                               QChar decimalPoint)
{
    constexpr double MinorTickDecade = 20;  // pixels
    constexpr double DenseDecade = 2;
    const double decadePixels = scale.PixelsPerDecade();
    const int labelEvery = LabelledDecadeStep(decadePixels, surface.TextHeight());
    const int baseline = surface.Height() - BaselineGap;
    const int low = scale.LowDecade();
    const int high = ConcentrationScale::DecadeAtOrBelow(maxConc);
    auto ticks = ConcentrationTickRun(surface, true);
    for (int decade = low; decade <= high; ++decade) {
        const bool labelled = decade % labelEvery == 0;
        if (labelled || decadePixels >= DenseDecade)
            ticks.Add(baseline - scale.DecadeOffset(decade - low),
                      labelled ? DecadeLabel(decade, decimalPoint) : QString());
        if (decadePixels < MinorTickDecade)
            continue;
        const double power = std::pow(10.0, decade);
        for (int multiple = 2; multiple <= 9 && multiple * power <= maxConc; ++multiple)
            ticks.Add(baseline - scale.DecadeOffset(decade - low + std::log10(multiple)), QString());
    }
    ticks.Finish();
}

// The curve's value at t, or nothing where it overflows.
std::optional<double> CurveValue(ModelKind equation, double t, const ParameterSet& params)
{
    try {
        return ModelValue(equation, t, params);
    } catch (const Fault&) {
        return std::nullopt;
    }
}

// One sample of the curve, or nothing where its value overflows or has no place on the axis: the curve
// is simply not drawn there.
std::optional<Position> CurveSample(ModelKind equation, double t, const ParameterSet& params, double kx,
                                    const ConcentrationScale& scale, int baseline)
{
    const std::optional<double> c = CurveValue(equation, t, params);
    if (!c)
        return std::nullopt;
    const std::optional<double> offset = scale.Offset(*c);
    if (!offset)
        return std::nullopt;
    const Position p{AxisX + RoundOffset(t * kx), baseline - *offset};
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return std::nullopt;
    return p;
}

// The curve's samples at whole minutes on the linear axis, decided without forming three checked
// exponentials for each. Each term w e^(-r t) of the curve is stepped from one minute to the next by
// the constant factor e^(-r), from an exact start at the first sample of each run of samples sharing a
// pixel column (at most MaxRun of them); the accumulated rounding is bounded (a few units in the last
// place per step), and a sample whose approximate row lies within that bound of a rounding boundary is
// evaluated exactly. As each term is monotone, the curve between two samples lies between the sums of
// the terms' smaller and larger ends, so a stretch whose samples all share one pixel is passed over
// whole: their segments draw nothing. Only for a curve whose terms all decay at rates up to MaxRate with
// coefficients far from overflow, where no evaluation can fail; others take the exact path throughout.
class CurveSteps {
public:
    static std::optional<CurveSteps> For(ModelKind equation, const ParameterSet& params, double ky)
    {
        CurveSteps steps;
        const double a = params.ParamA;
        const double b = params.ParamB;
        // A term of weight 0 adds exactly nothing, unless its exponential could fail.
        const auto add = [&](double weight, double rate) {
            if (!(weight == 0 && rate >= 0))
                steps.terms_[static_cast<std::size_t>(steps.count_++)] = {weight, rate};
        };
        switch (equation) {
        case ModelKind::TwoCompartment:
            add(a, params.ParamAlpha);
            add(b, params.ParamBeta);
            break;
        case ModelKind::OneCompartmentAbsorption:
            add(a, params.ParamAlpha);
            add(-a, params.ParamBeta);
            break;
        case ModelKind::TwoCompartmentAbsorption:
            if (!(std::fabs(a) <= MaxWeight && std::fabs(b) <= MaxWeight))
                return std::nullopt;
            add(a, params.ParamAlpha);
            add(b, params.ParamBeta);
            add(-(a + b), params.ParamK);
            break;
        default:
            return std::nullopt;
        }
        double total = 0;
        double fastest = 0;
        for (int k = 0; k < steps.count_; ++k) {
            const Term& term = steps.terms_[static_cast<std::size_t>(k)];
            if (!(std::fabs(term.weight) <= MaxWeight) || !(term.rate > 0 && term.rate <= MaxRate))
                return std::nullopt;
            total += std::fabs(term.weight);
            fastest = std::max(fastest, term.rate);
        }
        if (!(total * ky <= MaxPixels))
            return std::nullopt;
        steps.ky_ = ky;
        // A run is short enough that a term stepped through it stays far above the smallest normal double.
        steps.run_ = std::clamp<std::int64_t>(static_cast<std::int64_t>(250 / fastest), 1, MaxRun);
        for (int k = 0; k < steps.count_; ++k) {
            Term& term = steps.terms_[static_cast<std::size_t>(k)];
            term.powers[0] = std::exp(-term.rate);
            for (std::size_t j = 1; j < term.powers.size(); ++j)
                term.powers[j] = term.powers[j - 1] * term.powers[j - 1];
        }
        return steps;
    }

    // The most samples one exact start serves.
    std::int64_t Run() const { return run_; }

    // Starts a run at minute t0 that ends at t0 + length at most.
    void Start(double t0, std::int64_t length)
    {
        double magnitude = 0;
        double deviation = 0;
        double tiny = 0;
        for (int k = 0; k < count_; ++k) {
            Term& term = terms_[static_cast<std::size_t>(k)];
            term.start = Decay(term.rate, t0).value();
            const double size = std::fabs(term.weight);
            if (term.start < Tiny) {
                // Both forms of such a term stay within [0, 3 Tiny] for the rest of the curve.
                term.start = 0;
                tiny += size * 3 * Tiny;
                continue;
            }
            const double ulps = 2 * term.rate * (t0 + static_cast<double>(length)) + 6 * static_cast<double>(length) + 40;
            magnitude += size * term.start;
            deviation += 2.01 * ulps * Unit * size * term.start;
        }
        magnitude = magnitude * (1 + 1e-6) + tiny;
        const double value = deviation + 12 * Unit * magnitude + tiny + Subnormal;
        margin_ = value * ky_ * (1 + 1e-6) + 4 * Unit * magnitude * ky_ + Subnormal;
    }

    // The weighted terms at minute t0 + n, n within the run, and their sum in pixels.
    struct Sample {
        std::array<double, 3> terms{};
        double pixels = 0;
    };
    Sample At(std::int64_t n) const
    {
        Sample sample;
        double sum = 0;
        for (int k = 0; k < count_; ++k) {
            const Term& term = terms_[static_cast<std::size_t>(k)];
            double e = term.start;
            // The powers of n's bits, lowest first.
            for (auto bits = static_cast<std::uint64_t>(n); bits != 0; bits &= bits - 1)
                e *= term.powers[static_cast<std::size_t>(std::countr_zero(bits))];
            sample.terms[static_cast<std::size_t>(k)] = term.weight * e;
            sum += term.weight * e;
        }
        sample.pixels = sum * ky_;
        return sample;
    }

    // The sample's offset above the baseline, where the bound decides it.
    std::optional<double> Offset(const Sample& sample) const
    {
        const double offset = RoundOffset(sample.pixels);
        if (std::fabs(sample.pixels - offset) < 0.5 - margin_)
            return offset;
        return std::nullopt;
    }

    // Whether every sample between two of them, both at `offset`, lies at that offset too.
    bool Between(const Sample& from, const Sample& to, double offset) const
    {
        double low = 0;
        double high = 0;
        for (std::size_t k = 0; k < static_cast<std::size_t>(count_); ++k) {
            low += std::min(from.terms[k], to.terms[k]);
            high += std::max(from.terms[k], to.terms[k]);
        }
        return low * ky_ - 2 * margin_ > offset - 0.5 && high * ky_ + 2 * margin_ < offset + 0.5;
    }

    // Whether the curve falls (or rises) throughout between two samples, by far more than any rounding
    // from one minute to the next: then the samples between them lie in order between theirs, and in one
    // pixel column their segments cover just the pixels of the one from the first to the last. Each
    // term's slope -r w e^(-r t) is monotone too, so the curve's slope lies between the sums of the
    // terms' smaller and larger slopes at the two ends.
    bool Monotone(const Sample& from, const Sample& to) const
    {
        double low = 0;
        double high = 0;
        double size = 0;
        for (std::size_t k = 0; k < static_cast<std::size_t>(count_); ++k) {
            const double rate = terms_[k].rate;
            low += std::min(-rate * from.terms[k], -rate * to.terms[k]);
            high += std::max(-rate * from.terms[k], -rate * to.terms[k]);
            size += (1 + rate) * (std::fabs(from.terms[k]) + std::fabs(to.terms[k]));
        }
        const double slack = 1e-6 * size * ky_ + margin_;
        return high * ky_ < -slack || low * ky_ > slack;
    }

private:
    static constexpr double MaxWeight = 1e300;
    static constexpr double MaxRate = 1000;   // per minute
    static constexpr double MaxPixels = 1LL << 50;
    static constexpr std::int64_t MaxRun = 256;
    static constexpr double Unit = DBL_EPSILON / 2;
    static constexpr double Tiny = 0x1p-600;
    static constexpr double Subnormal = 0x1p-1000;

    struct Term {
        double weight = 0;
        double rate = 0;
        std::array<double, 9> powers{};  // e^(-rate) to the 1st, 2nd, 4th ... 256th power
        double start = 0;                // the exponential at the run's start
    };

    CurveSteps() = default;

    std::array<Term, 3> terms_{};
    int count_ = 0;
    double ky_ = 0;
    std::int64_t run_ = 1;
    double margin_ = 0;  // pixels
};

// The curve's polyline through its samples; a sample at the place of the one before adds nothing.
class CurvePath {
public:
    explicit CurvePath(Surface& surface) : surface_(surface) {}

    void Add(const std::optional<Position>& sample)
    {
        if (previous_ && sample && (sample->x != previous_->x || sample->y != previous_->y))
            surface_.AddLine(*previous_, *sample);
        previous_ = sample;
    }

private:
    Surface& surface_;
    std::optional<Position> previous_;
};

// The samples at minutes first .. first + count - 1, all in pixel column x, through the steps.
template <typename Exact>  // std::optional<Position>(std::int64_t sample)
void AddSteppedRun(CurvePath& path, CurveSteps& steps, std::int64_t first, std::int64_t count, double x,
                   const Exact& exact, int baseline)
{
    steps.Start(static_cast<double>(first), count);
    struct Known {
        std::int64_t n;
        CurveSteps::Sample sample;
        std::optional<Position> place;
    };
    const auto know = [&](std::int64_t n) {
        Known known{n, steps.At(n), std::nullopt};
        if (const std::optional<double> offset = steps.Offset(known.sample))
            known.place = Position{x, baseline - *offset};
        else
            known.place = exact(first + n);
        return known;
    };
    // The samples strictly between two known ones, in their order.
    const auto between = [&](const auto& self, const Known& from, const Known& to) -> void {
        if (to.n - from.n < 2)
            return;
        if (from.place && to.place &&
            ((from.place->y == to.place->y && steps.Between(from.sample, to.sample, baseline - from.place->y)) ||
             steps.Monotone(from.sample, to.sample)))
            return;
        const Known middle = know(from.n + (to.n - from.n) / 2);
        self(self, from, middle);
        path.Add(middle.place);
        self(self, middle, to);
    };
    const Known start = know(0);
    path.Add(start.place);
    if (count < 2)
        return;
    const Known end = know(count - 1);
    between(between, start, end);
    path.Add(end.place);
}

// A curve: one polyline from t = 0 through a sample every minute.
void DrawCurve(Surface& surface, const Experiment& experiment, ModelKind equation, const ParameterSet& params,
               const QColor& colour, double kx, const ConcentrationScale& scale)
{
    const double maxTime = experiment.MaxTime;
    const int baseline = surface.Height() - BaselineGap;
    const bool everyMinute = maxTime < TimeCounterRange;
    const std::int64_t columns = surface.Width() - TimeMargins;
    const std::int64_t samples = everyMinute ? static_cast<std::int64_t>(std::floor(maxTime)) + 1 : columns + 1;
    const auto sampleAt = [&](std::int64_t i) {
        double t = static_cast<double>(i);
        if (!everyMinute)
            t = i == columns ? maxTime : maxTime / static_cast<double>(columns) * static_cast<double>(i);
        return CurveSample(equation, t, params, kx, scale, baseline);
    };

    CurvePath path(surface);
    std::optional<CurveSteps> steps;
    if (everyMinute && !scale.IsLogarithmic())
        steps = CurveSteps::For(equation, params, scale.PixelsPerUnit());
    if (!steps) {
        for (std::int64_t i = 0; i < samples; ++i)
            path.Add(sampleAt(i));
        surface.Flush(colour);
        return;
    }
    const auto column = [&](std::int64_t i) { return AxisX + RoundOffset(static_cast<double>(i) * kx); };
    std::int64_t run = 1;
    for (std::int64_t i = 0; i < samples;) {
        // The run of samples in this pixel column.
        const double x = column(i);
        const std::int64_t limit = std::min(samples, i + steps->Run());
        const std::int64_t last = LastOfRun(i, run, [&](std::int64_t j) { return j < limit && column(j) == x; });
        run = last - i + 1;
        AddSteppedRun(path, *steps, i, run, x, sampleAt, baseline);
        i = last + 1;
    }
    surface.Flush(colour);
}

// The curves a graph draws, each by the equation it is drawn with.
struct DrawnCurve {
    ModelKind equation;
    ParameterSet params;
    QColor colour;
};

// The smallest positive concentration the logarithmic axis must show: of the points, and of the curves
// at the points' times. Infinity when there is none.
double SmallestPositiveConcentration(const Experiment& experiment, std::span<const DrawnCurve> curves)
{
    double smallest = std::numeric_limits<double>::infinity();
    const auto take = [&](double c) {
        if (c > 0)
            smallest = std::min(smallest, c);
    };
    for (int i = 0; i < experiment.PointCount; ++i) {
        take(experiment.PointConc[i]);
        for (const DrawnCurve& curve : curves)
            take(CurveValue(curve.equation, experiment.PointTime[i], curve.params).value_or(0));
    }
    return smallest;
}

std::optional<ConcentrationScale> ConcentrationAxis(QSize size, const Experiment& experiment,
                                                    std::span<const DrawnCurve> curves, bool logScale)
{
    const int pixels = size.height() - ConcMargins;
    if (logScale)
        return ConcentrationScale::Logarithmic(pixels, experiment.MaxConc,
                                               SmallestPositiveConcentration(experiment, curves));
    return ConcentrationScale::Linear(pixels, experiment.MaxConc);
}

void DrawLambdaZMarks(Surface& surface, const Experiment& experiment, const LambdaZMarks& marks, double kx,
                      const ConcentrationScale& scale);

void Draw(QPainter& painter, QSize size, const Experiment& experiment, std::span<const DrawnCurve> curves,
          const GraphOptions& options)
{
    if (!BeginGraphPicture(painter, size))
        return;
    const int W = size.width();
    const int H = size.height();

    Surface surface(painter, size);
    const int baseline = H - BaselineGap;

    // The white surface inside a one-pixel black frame on its outermost pixels.
    surface.FillRect(0, 0, W, H, White);
    surface.FrameRect(0, 0, W, H, Black);
    // The time axis along the baseline, then the concentration axis up from its left end.
    surface.Line({double(AxisX), double(baseline)}, {double(W - RightGap), double(baseline)}, Black);
    surface.Line({double(AxisX), double(baseline)}, {double(AxisX), double(AxisTop)}, Black);

    // The points go first, so that the ticks' labels and the curves pass over them.
    const std::optional<double> kx = AxisScale(W - TimeMargins, experiment.MaxTime);
    const std::optional<ConcentrationScale> scale = ConcentrationAxis(size, experiment, curves, options.logScale);
    if (kx && scale) {
        DrawPointMarkers(surface, experiment, *kx, *scale);
        DrawNotFittedMarkers(surface, experiment, *kx, *scale);
    }
    if (kx)
        DrawTimeTicks(surface, experiment.MaxTime, *kx);
    if (scale && scale->IsLogarithmic())
        DrawLogConcentrationTicks(surface, experiment.MaxConc, *scale, options.decimalPoint);
    else if (scale)
        DrawConcentrationTicks(surface, experiment.MaxConc, *scale);
    surface.Settle();
    // On the logarithmic axis the curves are cut where they fall below the lowest decade.
    if (kx && scale && scale->IsLogarithmic())
        painter.setClipRect(QRect(0, 0, W, baseline + 1));
    if (kx && scale)
        for (const DrawnCurve& curve : curves)
            DrawCurve(surface, experiment, curve.equation, curve.params, curve.colour, *kx, *scale);
    if (kx && scale && options.lambdaZ)
        DrawLambdaZMarks(surface, experiment, *options.lambdaZ, *kx, *scale);
    surface.Settle();
    painter.restore();
}

// The centre of point i's marker on the surface, or nothing when it has no place on the axis.
std::optional<Position> PointCentre(int height, const Experiment& experiment, int i, double kx,
                                    const ConcentrationScale& scale)
{
    const std::optional<double> py = scale.Offset(experiment.PointConc[static_cast<std::size_t>(i)]);
    if (!py)
        return std::nullopt;
    return Position{AxisX + RoundOffset(experiment.PointTime[static_cast<std::size_t>(i)] * kx),
                    height - BaselineGap - *py};
}

// The λz points, each in a blue square around its marker, and the λz line in blue through one sample
// per pixel column between its ends: straight on the logarithmic axis, the exponential on the linear one.
void DrawLambdaZMarks(Surface& surface, const Experiment& experiment, const LambdaZMarks& marks, double kx,
                      const ConcentrationScale& scale)
{
    const int count = experiment.PointCount;
    for (const int i : marks.points) {
        if (i < 0 || i >= count)
            continue;
        const std::optional<Position> centre = PointCentre(surface.Height(), experiment, i, kx, scale);
        if (!centre || std::fabs(centre->x) > 1e6 || std::fabs(centre->y) > 1e6)
            continue;
        const int x = static_cast<int>(centre->x) - 2;  // the marker's top-left pixel
        const int y = static_cast<int>(centre->y) - 2;
        surface.FrameRect(x - 2, y - 2, x + 6, y + 6, Blue);
    }
    if (!marks.line)
        return;
    const LambdaZMarks::Line& line = *marks.line;
    const double first = RoundOffset(line.from * kx);
    const double last = RoundOffset(line.to * kx);
    if (!std::isfinite(first) || !std::isfinite(last) || !(last >= first) || last - first > surface.Width())
        return;
    const int baseline = surface.Height() - BaselineGap;
    std::optional<Position> previous;
    for (double column = first; column <= last; ++column) {
        const double t = column == first ? line.from : column == last ? line.to : column / kx;
        const double c = std::exp(line.intercept - line.lambdaZ * t);
        const std::optional<double> offset = std::isfinite(c) ? scale.Offset(c) : std::nullopt;
        std::optional<Position> sample;
        if (offset && std::isfinite(*offset))
            sample = Position{AxisX + column, baseline - *offset};
        if (previous && sample)
            surface.AddLine(*previous, *sample);
        previous = sample;
    }
    if (previous && first == last)
        surface.AddLine(*previous, {previous->x + 1, previous->y});
    surface.Flush(Blue);
}

}  // namespace

bool BeginGraphPicture(QPainter& painter, QSize size)
{
    if (size.width() <= 0 || size.height() <= 0)
        return false;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setClipRect(QRect(QPoint(0, 0), size));
    painter.setFont(PictureFont(GraphFontPixels));
    return true;
}

QString DecadeLabel(int decade, QChar decimalPoint)
{
    constexpr int PlainDecades = 15;
    if (decade > PlainDecades || decade < -PlainDecades)
        return QStringLiteral("1e%1").arg(decade);
    if (decade >= 0)
        return QLatin1Char('1') + QString(decade, QLatin1Char('0'));
    return QLatin1Char('0') + decimalPoint + QString(-decade - 1, QLatin1Char('0')) + QLatin1Char('1');
}

namespace {

// The state's one curve, in black, when its model draws one.
std::vector<DrawnCurve> StateCurves(const KinoraState& state)
{
    std::vector<DrawnCurve> curves;
    if (const std::optional<ModelKind> equation = CurveEquation(state.CurveModel))
        curves.push_back({*equation, state.params, Black});
    return curves;
}

}  // namespace

// The curve of the recorded model, in black, or one of the views of its residuals.
void DrawGraph(QPainter& painter, QSize size, const KinoraState& state, const GraphOptions& options)
{
    if (size.width() <= 0 || size.height() <= 0)
        return;
    if (options.view != GraphView::Curve) {
        DrawDiagnosticView(painter, size, state, options);
        return;
    }
    Draw(painter, size, state.experiment, StateCurves(state), options);
}

void DrawGraphCurves(QPainter& painter, QSize size, const Experiment& experiment, std::span<const GraphCurve> curves,
                     const GraphOptions& options)
{
    std::vector<DrawnCurve> drawn;
    for (const GraphCurve& curve : curves)
        if (const std::optional<ModelKind> equation = CurveEquation(curve.model))
            drawn.push_back({*equation, curve.params, curve.colour});
    Draw(painter, size, experiment, drawn, options);
}

std::optional<int> PointNearPixel(QSize size, const KinoraState& state, const GraphOptions& options, QPoint pixel)
{
    constexpr double Reach = 5;  // pixels from the marker's centre, across and along
    if (size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    const std::optional<double> kx = AxisScale(size.width() - TimeMargins, state.experiment.MaxTime);
    const std::optional<ConcentrationScale> scale =
        ConcentrationAxis(size, state.experiment, StateCurves(state), options.logScale);
    if (!kx || !scale)
        return std::nullopt;
    std::optional<int> nearest;
    double nearestDistance = 0;
    for (int i = 0; i < state.experiment.PointCount; ++i) {
        const std::optional<Position> centre = PointCentre(size.height(), state.experiment, i, *kx, *scale);
        if (!centre)
            continue;
        // the marker covers 2 pixels on either side of its centre
        const double dx = centre->x - 0.5 - pixel.x();
        const double dy = centre->y - 0.5 - pixel.y();
        const double distance = dx * dx + dy * dy;
        if (std::fabs(dx) <= Reach && std::fabs(dy) <= Reach && (!nearest || distance < nearestDistance)) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

}  // namespace kinora
