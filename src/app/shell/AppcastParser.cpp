/*
 * Turns an update feed into a list of releases. parse pulls events from a Qt stream reader and
 * hands start and end tags to elementStarted and elementEnded, which share the current-item
 * fields. An item's start tag resets those fields, its children and enclosure attributes fill
 * them, and its end tag emits an AppcastItem when a version was found. Character data gathers
 * between tags and is trimmed at each end tag. parseDate tries the RFC 822 forms, then the ISO
 * 8601 ones, each built from DateReader steps.
 */
#include "app/shell/AppcastParser.h"

#include <QUrl>
#include <QXmlStreamReader>
#include <array>
#include <cctype>
#include <chrono>

namespace kelvara::app {

namespace {

// Lower-cases each byte with std::tolower; element names are compared in this form.
std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    // Empty or all-blank text trims to empty.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A cursor over a date text; each step consumes what it reads or fails.
class DateReader {
public:
    explicit DateReader(std::string_view text) : text_(text) {}

    bool literal(std::string_view expected) {
        // substr clamps at the end, so a literal running past the text fails to match and the
        // cursor stays put.
        if (text_.substr(pos_, expected.size()) != expected) return false;
        pos_ += expected.size();
        return true;
    }
    // Between min and max digits.
    std::optional<int> number(std::size_t min, std::size_t max) {
        std::size_t n = 0;
        int value = 0;
        // Reads greedily up to max digits; a run shorter than min fails and consumes nothing. For
        // "05" with (1, 2) the value goes 0, then 5.
        while (n < max && pos_ + n < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_ + n]))) {
            value = value * 10 + (text_[pos_ + n] - '0');
            ++n;
        }
        if (n < min) return std::nullopt;
        pos_ += n;
        return value;
    }
    std::string_view word() {
        std::size_t n = 0;
        while (pos_ + n < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_ + n]))) ++n;
        auto w = text_.substr(pos_, n);
        pos_ += n;
        return w;
    }
    std::string_view rest() {
        auto r = text_.substr(pos_);
        pos_ = text_.size();
        return r;
    }
    bool atEnd() const { return pos_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

std::optional<int> monthNumber(std::string_view name) {
    static constexpr std::array<std::string_view, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (std::size_t i = 0; i < months.size(); ++i) {
        // Months count from 1: "jan" gives 1, "DEC" gives 12.
        if (sameLetters(name, months[i])) return static_cast<int>(i) + 1;
    }
    return std::nullopt;
}

// "+hhmm", "-hh:mm": seconds east of UTC.
std::optional<int> numericOffset(std::string_view text) {
    if (text.size() < 5 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
    DateReader r(text.substr(1));
    auto hours = r.number(2, 2);
    // The colon is optional because a failed literal consumes nothing: "+0530" and "+05:30" both
    // read 5 and 30, giving 19800.
    r.literal(":");
    auto minutes = r.number(2, 2);
    // Anything after the minutes, hours above 23, or minutes above 59 reject the offset.
    if (!hours || !minutes || !r.atEnd() || *hours > 23 || *minutes > 59) return std::nullopt;
    const int offset = *hours * 3600 + *minutes * 60;
    // A minus sign puts the zone west of UTC: "-0800" gives -28800.
    return text[0] == '-' ? -offset : offset;
}

// A zone as a feed writes it: a name, "GMT" with an offset, or an offset.
std::optional<int> zoneOffset(std::string_view zone) {
    struct Named {
        std::string_view name;
        int hours;
    };
    static constexpr std::array<Named, 12> named{{{"GMT", 0}, {"UTC", 0}, {"UT", 0}, {"Z", 0}, {"EST", -5}, {"EDT", -4},
                                                  {"CST", -6}, {"CDT", -5}, {"MST", -7}, {"MDT", -6}, {"PST", -8},
                                                  {"PDT", -7}}};
    for (const auto& n : named) {
        if (sameLetters(zone, n.name)) return n.hours * 3600;
    }
    // "GMT" or "UTC" followed by more text is read as a numeric offset after the prefix:
    // "GMT+0100" gives 3600. A bare "GMT" was already matched by name.
    if (zone.size() > 3 && (sameLetters(zone.substr(0, 3), "GMT") || sameLetters(zone.substr(0, 3), "UTC"))) {
        return numericOffset(zone.substr(3));
    }
    return numericOffset(zone);
}

std::optional<WallTime> makeDate(int year, int month, int day, int hour, int minute, int second, int offset) {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    // date.ok() rejects days a month does not have; a seconds value of 60 passes.
    if (!date.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    // Subtracting the offset turns local time into UTC: 10:00:00 at +0200 becomes 08:00:00.
    const auto t = sys_days(date) + hours(hour) + minutes(minute) + std::chrono::seconds(second - offset);
    // The clock counts nanoseconds in 64 bits: about 1678 to 2261.
    constexpr auto kReach = duration_cast<std::chrono::seconds>(system_clock::duration::max());
    if (t.time_since_epoch() > kReach || t.time_since_epoch() < -kReach) return std::nullopt;
    return time_point_cast<system_clock::duration>(t);
}

// "[EEE, ]d MMM yyyy HH:mm:ss zzz".
std::optional<WallTime> rfc822(std::string_view text, bool withWeekday) {
    DateReader r(text);
    // The weekday is any three letters followed by ", "; it is not checked against the date.
    if (withWeekday && (r.word().size() != 3 || !r.literal(", "))) return std::nullopt;
    auto day = r.number(1, 2);
    if (!day || !r.literal(" ")) return std::nullopt;
    auto month = monthNumber(r.word());
    if (!month || !r.literal(" ")) return std::nullopt;
    auto year = r.number(4, 4);
    if (!year || !r.literal(" ")) return std::nullopt;
    auto hour = r.number(2, 2);
    if (!hour || !r.literal(":")) return std::nullopt;
    auto minute = r.number(2, 2);
    if (!minute || !r.literal(":")) return std::nullopt;
    auto second = r.number(2, 2);
    if (!second || !r.literal(" ")) return std::nullopt;
    // Everything after the space that follows the seconds is the zone; text that is no known zone
    // fails the whole date.
    auto offset = zoneOffset(r.rest());
    if (!offset) return std::nullopt;
    return makeDate(*year, *month, *day, *hour, *minute, *second, *offset);
}

// "yyyy-MM-dd", then with time: "'T'HH:mm:ssZ".
std::optional<WallTime> iso(std::string_view text, bool withTime) {
    DateReader r(text);
    auto year = r.number(4, 4);
    if (!year || !r.literal("-")) return std::nullopt;
    auto month = r.number(2, 2);
    if (!month || !r.literal("-")) return std::nullopt;
    auto day = r.number(2, 2);
    if (!day) return std::nullopt;
    // The date-only form must end right after the day and stands for midnight UTC.
    if (!withTime) return r.atEnd() ? makeDate(*year, *month, *day, 0, 0, 0, 0) : std::nullopt;
    if (!r.literal("T")) return std::nullopt;
    auto hour = r.number(2, 2);
    if (!hour || !r.literal(":")) return std::nullopt;
    auto minute = r.number(2, 2);
    if (!minute || !r.literal(":")) return std::nullopt;
    auto second = r.number(2, 2);
    if (!second) return std::nullopt;
    const auto zone = r.rest();
    // Here only a literal "Z" or a numeric offset is accepted, not a zone name.
    auto offset = zone == "Z" ? std::optional<int>(0) : numericOffset(zone);
    if (!offset) return std::nullopt;
    return makeDate(*year, *month, *day, *hour, *minute, *second, *offset);
}

}  // namespace

std::optional<WallTime> AppcastParser::parseDate(std::string_view text) {
    // The first form that accepts the text wins; a text that no form accepts gives none.
    if (auto d = rfc822(text, true)) return d;
    if (auto d = rfc822(text, false)) return d;
    if (auto d = iso(text, true)) return d;
    return iso(text, false);
}

std::vector<AppcastItem> AppcastParser::parse(std::string_view document) {
    // Needed because the previous call moved the vector out.
    items_.clear();
    QXmlStreamReader reader(QByteArray(document.data(), static_cast<qsizetype>(document.size())));
    // With namespace processing off, qualifiedName keeps the prefix as written, which the
    // "sparkle:" comparisons rely on.
    reader.setNamespaceProcessing(false);
    // atEnd also turns true on a parse error, so reading stops there and the items already emitted
    // are kept.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                elementStarted(reader.qualifiedName().toString().toStdString(), reader.attributes());
                break;
            case QXmlStreamReader::Characters:
                // CDATA sections arrive here too.
                currentElementContent_ += reader.text().toString().toStdString();
                break;
            case QXmlStreamReader::EndElement:
                elementEnded(reader.qualifiedName().toString().toStdString());
                break;
            default: break;
        }
    }
    return std::move(items_);
}

void AppcastParser::elementStarted(const std::string& name, const QXmlStreamAttributes& attributes) {
    const std::string element = lowered(name);
    currentElement_ = element;
    // Each start tag restarts the gathered text, so an element's value is the text since the most
    // recent tag.
    currentElementContent_.clear();
    // A new item resets every per-item field, so nothing carries over from the item before it.
    if (element == "item") {
        inItem_ = true;
        currentVersion_.reset();
        currentTitle_.reset();
        currentDownloadURL_.reset();
        currentReleaseNotes_.reset();
        currentPubDate_.reset();
        return;
    }
    // Enclosure attributes count only inside an item.
    if (element != "enclosure" || !inItem_) return;
    auto attribute = [&](const char* attributeName) -> std::optional<std::string> {
        // Names exactly as written.
        for (const auto& a : attributes) {
            if (a.qualifiedName() == QLatin1String(attributeName)) return a.value().toString().toStdString();
        }
        return std::nullopt;
    };
    if (auto url = attribute("url")) currentDownloadURL_ = url;
    // sparkle:version wins over a plain version attribute, and sparkle:shortVersionString below
    // overrides both.
    if (auto version = attribute("sparkle:version")) {
        currentVersion_ = version;
    } else if (auto plain = attribute("version")) {
        currentVersion_ = plain;
    }
    if (auto shortVersion = attribute("sparkle:shortVersionString")) currentVersion_ = shortVersion;
}

void AppcastParser::elementEnded(const std::string& name) {
    const std::string element = lowered(name);
    // Outside an item, end tags only reset the current element, so channel-level title or
    // description is ignored.
    if (inItem_) {
        const std::string text = trimmed(currentElementContent_);
        if (element == "title") {
            currentTitle_ = text;
        } else if (element == "description") {
            currentReleaseNotes_ = text;
        } else if (element == "pubdate") {
            currentPubDate_ = text;
        } else if (element == "sparkle:version" || element == "cfbundleversion") {
            if (!currentVersion_) currentVersion_ = text;
        } else if (element == "sparkle:shortversionstring") {
            currentVersion_ = text;
        } else if (element == "link") {
            // A link becomes the download address only when no enclosure url was given.
            if (!currentDownloadURL_) currentDownloadURL_ = text;
        } else if (element == "item") {
            inItem_ = false;
            // An item without a version is dropped entirely.
            if (currentVersion_) {
                AppcastItem item;
                item.version = *currentVersion_;
                item.title = currentTitle_;
                item.releaseNotes = currentReleaseNotes_;
                if (currentDownloadURL_) {
                    // The address is kept as written only when strict parsing finds it valid and
                    // non-empty; otherwise the item has none.
                    const QUrl url(QString::fromStdString(*currentDownloadURL_), QUrl::StrictMode);
                    if (url.isValid() && !url.isEmpty()) item.downloadURL = *currentDownloadURL_;
                }
                // An unreadable publication date leaves the date empty but keeps the item.
                if (currentPubDate_) item.publicationDate = parseDate(*currentPubDate_);
                items_.push_back(std::move(item));
            }
        }
    }
    // Cleared after every end tag, so text between a child's end and its parent's end is gathered
    // afresh.
    currentElement_.reset();
    currentElementContent_.clear();
}

}  // namespace kelvara::app
