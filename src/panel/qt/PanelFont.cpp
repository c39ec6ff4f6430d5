#include "panel/qt/PanelFont.h"

#include "platform/linux/FreeTypeFonts.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <map>

namespace orvane::PanelFont {
namespace {

// Families of registered faces, keyed by the bytes or file they came from. Main thread only, as all
// font work of the widgets.
QString registeredFamily(const FontFace& face)
{
    static std::map<std::string, QString> families;
    const std::string key = face.data ? "data:" + std::to_string(reinterpret_cast<std::uintptr_t>(face.data.get()))
                                      : "file:" + face.file.string();
    const auto found = families.find(key);
    if (found != families.end()) {
        return found->second;
    }
    int id = -1;
    if (face.data) {
        id = QFontDatabase::addApplicationFontFromData(
            QByteArray(face.data->data(), static_cast<qsizetype>(face.data->size())));
    } else if (!face.file.empty()) {
        id = QFontDatabase::addApplicationFont(QString::fromStdString(face.file.string()));
    }
    const QStringList registered = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    QString family = registered.isEmpty() ? QString::fromStdString(face.family) : registered.front();
    families.emplace(key, family);
    return family;
}

QFont sized(QFont font, double size, FontWeight weight)
{
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(static_cast<QFont::Weight>(static_cast<int>(weight)));
    font.setKerning(true);
    return font;
}

} // namespace

QFont font(const FontDescription& description)
{
    if (!description.face) {
        return systemFont(description.size, description.weight);
    }
    QFont font(registeredFamily(*description.face));
    // A fixed face chosen for one weight keeps its own; the request's weight picks an instance of
    // a variable face, or of an installed family with several members.
    const FontWeight weight = description.face->weight.value_or(description.weight);
    return sized(font, description.size, weight);
}

QFont systemFont(double size, FontWeight weight)
{
    // Qt resolves a generic family such as "Sans Serif" by the locale's language, which under a
    // Chinese locale draws every text, digits included, in the CJK face's only weight.
    static std::map<QString, QString> latin;
    const QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    auto found = latin.find(family);
    if (found == latin.end()) {
        const auto resolved = FreeTypeFonts::latinFamily(family.toStdString());
        found = latin.emplace(family, resolved ? QString::fromStdString(*resolved) : family).first;
    }
    return sized(QFont(found->second), size, weight);
}

bool monospacedDigits(const FontDescription& description)
{
    return std::any_of(description.features.begin(), description.features.end(),
                       [](const FontFace::Feature& feature) { return feature.tag == "tnum" && feature.value != 0; });
}

double digitCell(const QFontMetricsF& metrics)
{
    double widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    }
    return widest;
}

bool isDigit(const QString& character)
{
    return character.size() == 1 && character.front() >= QChar('0') && character.front() <= QChar('9');
}

} // namespace orvane::PanelFont
