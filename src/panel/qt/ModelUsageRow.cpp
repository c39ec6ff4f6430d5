/*
 * Shows one model as a line with its name and token count above a bar of its share. display()
 * brings in the data and setEnvironment() the look; either may come first, so the row stores the
 * name and the environment and passes both to the name label each time. The label draws its own
 * text and skips calls that change nothing.
 */
#include "panel/qt/ModelUsageRow.h"

#include "panel/qt/PanelFont.h"
#include "panel/qt/ShareBar.h"
#include "panel/qt/TokenCount.h"
#include "text/Placeholders.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace orvane {

// A model's name on one line, cut in the middle when it does not fit, so both the family and the
// version stay readable.
class ModelUsageRow::NameLabel final : public QWidget
{
public:
    explicit NameLabel(QWidget* parent)
        : QWidget(parent)
    {
        // The ignored width keeps a long name from widening the row: the layout decides the width
        // and paintEvent() cuts the text to it. The height stays at the hint.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void display(const QString& shown, const PanelEnvironment& changed)
    {
        // The appeared flag lets the first call through even when it brings an empty name and a
        // default environment, which would equal the initial members and leave the font unset.
        if (shown == text && changed == environment && appeared) {
            return;
        }
        appeared = true;
        text = shown;
        environment = changed;
        font = PanelFont::font(environment.typography.nsFont(12));
        setMinimumHeight(QFontMetrics(font).height());
        // A new font can change the height, so the layout has to ask for the hint again.
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font);
        return {metrics.horizontalAdvance(text), metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font);
        const QFontMetrics metrics(font);
        const QString shown = metrics.elidedText(text, Qt::ElideMiddle, width());
        // The shadow is the same cut text one pixel lower, drawn first so that the ink lies over
        // it.
        if (environment.shadowOpacity > 0) {
            painter.setPen(environment.shadow(environment.primary()));
            painter.drawText(rect().translated(0, 1), Qt::AlignLeft | Qt::AlignVCenter, shown);
        }
        painter.setPen(environment.primary());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    bool appeared = false;
    QString text;
    QFont font;
    PanelEnvironment environment;
};

ModelUsageRow::ModelUsageRow(QWidget* parent)
    : QWidget(parent)
    , nameLabel(new NameLabel(this))
    , count(new TokenCount(12, FontWeight::regular, InkRole::secondary, this))
    , share(new ShareBar(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto* line = new QHBoxLayout();
    line->setSpacing(8);
    // The stretch gives the name all the width that the count leaves.
    line->addWidget(nameLabel, 1);
    line->addSpacing(4);
    line->addWidget(count);
    column->addLayout(line);
    column->addWidget(share);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ModelUsageRow::display(const ModelTotal& usage, std::int64_t total, const AppStrings& strings)
{
    // The stored marker for an unrecorded model is swapped for a translated label, which then also
    // goes into the bar's accessible name.
    const bool placeholder = usage.model == unrecordedModel;
    name = QString::fromStdString(placeholder ? strings.text(InterfaceText::unknownModel) : usage.model);
    nameLabel->display(name, environment);
    count->display(usage.tokens, false);
    // A total of 0 or less becomes 1, so the bar never gets a zero denominator. With 300 tokens of
    // 1200 it receives 300 and 1200, a quarter.
    const double denominator = static_cast<double>(std::max<std::int64_t>(total, 1));
    share->setShare(static_cast<double>(usage.tokens), denominator);
    share->setAccessibleName(QString::fromStdString(strings.format(InterfaceText::modelShare, name.toStdString())));
}

void ModelUsageRow::setEnvironment(const PanelEnvironment& changed)
{
    environment = changed;
    // Before the first display() the name is still empty; the label takes the look anyway and gets
    // its text later.
    nameLabel->display(name, environment);
    count->setEnvironment(environment);
    share->setEnvironment(environment);
}

} // namespace orvane
