// A season from the season archive and its bands of the earlier seasons (see ArchiveSeason.h).
#include "ArchiveSeason.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "Archive.h"
#include "Text.h"
#include "formats/flow/Results.h"
#include "network/State.h"
#include "platform/Files.h"

namespace view {

namespace {

using archive::Statement;
using tools::htmlEscape;
using tools::oneDecimal;

// The runs of a season, first run first.
std::vector<long long> runsOf(archive::Database& db, int year) {
    // A stopped run gives no day of the season (its rerun does).
    Statement s(db.handle(), std::string("SELECT run FROM run WHERE season = ?1") +
                                 (db.keepsStops() ? " AND stopped = 0" : "") + " ORDER BY seasonRun");
    // The order by seasonRun matters to archiveSeason, which lets a later run replace an earlier
    // one day by day and takes the last entry as the newest run.
    s.bind(1, static_cast<long long>(year));
    std::vector<long long> out;
    while (s.step()) out.push_back(s.integer(0));
    return out;
}

// A chart of one measure by day of year: the band of the earlier seasons (shaded from minimum
// to maximum, the median dashed) and this season's line.
std::string bandChart(const std::string& id, const std::string& title, const std::string& unit, const Band& band,
                      const std::map<int, double>& season, int year, const std::string& earlier) {
    const double W = 960, H = 320, left = 90, right = 20, top = 20, bottom = 50;
    // The plot area inside the margins is 850 wide and 250 high.
    const double pw = W - left - right, ph = H - top - bottom;
    // The day range starts inside out, so the first day met sets both ends.
    int first = 366, last = 1;
    // Starting from 0 and 1 keeps zero on the axis and the range at least 1, so the logarithm and
    // the divisions below are defined even without data.
    double lo = 0, hi = 1;
    for (const auto& [d, v] : band) {
        first = std::min(first, d), last = std::max(last, d);
        // A band entry holds minimum, median and maximum in that order, so its ends alone set the
        // range.
        lo = std::min(lo, v[0]), hi = std::max(hi, v[2]);
    }
    for (const auto& [d, v] : season) {
        first = std::min(first, d), last = std::max(last, d);
        lo = std::min(lo, v), hi = std::max(hi, v);
    }
    // A single day, or none, would make the divisor in x zero or negative; the axis is then given
    // a width of one day.
    if (last <= first) last = first + 1;
    // Picks a round step that needs about five intervals. For a range of 0 to 1300 a fifth is 260
    // and the power of ten 100; 100, 200 and 250 are too small, so the step is 500 and the axis
    // below runs from 0 to 1500.
    double step = std::pow(10.0, std::floor(std::log10((hi - lo) / 5)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if ((hi - lo) / 5 <= m * step) {
            step *= m;
            break;
        }
    // Both ends are rounded outwards to whole steps, so no value falls outside the frame and the
    // grid lines meet its edges.
    lo = std::floor(lo / step) * step;
    hi = std::ceil(hi / step) * step;
    // The first day lands at 90 and the last at 940. In y the subtraction is turned round because
    // SVG counts downwards: hi lies at 20 and lo at 270.
    auto x = [&](int d) { return left + pw * (d - first) / (last - first); };
    auto y = [&](double v) { return top + ph * (hi - v) / (hi - lo); };

    std::string svg = "<svg id=\"" + id + "\" class=\"chart band-chart\" viewBox=\"0 0 " + oneDecimal(W) + " " + oneDecimal(H) +
                      "\" role=\"img\" aria-labelledby=\"" + id + "-title\">\n<title id=\"" + id + "-title\">" +
                      htmlEscape(title) + "</title>\n";
    svg += "<rect x=\"" + oneDecimal(left) + "\" y=\"" + oneDecimal(top) + "\" width=\"" + oneDecimal(pw) + "\" height=\"" + oneDecimal(ph) +
           "\" fill=\"#fafafa\" stroke=\"#999\"/>\n<g font-size=\"12\" text-anchor=\"end\">\n";
    // The extra half step makes sure of the top line when repeated adding has drifted slightly
    // above hi. A whole value loses the last two characters of its label, so "500.0" is shown as
    // "500".
    for (double v = lo; v <= hi + step / 2; v += step)
        svg += "<line x1=\"" + oneDecimal(left) + "\" x2=\"" + oneDecimal(left + pw) + "\" y1=\"" + oneDecimal(y(v)) + "\" y2=\"" +
               oneDecimal(y(v)) + "\" stroke=\"#ddd\"/><text x=\"" + oneDecimal(left - 6) + "\" y=\"" + oneDecimal(y(v) + 4) + "\">" +
               oneDecimal(v).substr(0, oneDecimal(v).size() - (std::fabs(v - std::round(v)) < 1e-9 ? 2 : 0)) + "</text>\n";
    svg += "<text transform=\"translate(18," + oneDecimal(top + ph / 2) + ") rotate(-90)\" text-anchor=\"middle\">" +
           htmlEscape(unit) + "</text>\n</g>\n<g font-size=\"12\" text-anchor=\"middle\">\n";
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Day numbers in a common year: March 1 is 31 + 28 + 1 = 60. Only months that begin within the
    // charted days get a mark.
    static const int firstDay[] = {1, 32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
    for (int m = 0; m < 12; ++m)
        if (firstDay[m] >= first && firstDay[m] <= last)
            svg += "<line x1=\"" + oneDecimal(x(firstDay[m])) + "\" x2=\"" + oneDecimal(x(firstDay[m])) + "\" y1=\"" + oneDecimal(top) +
                   "\" y2=\"" + oneDecimal(top + ph + 5) + "\" stroke=\"#ddd\"/><text x=\"" + oneDecimal(x(firstDay[m])) +
                   "\" y=\"" + oneDecimal(top + ph + 20) + "\">" + months[m] + " 1</text>\n";
    svg += "<text x=\"" + oneDecimal(left + pw / 2) + "\" y=\"" + oneDecimal(H - 8) + "\">Day of year</text>\n</g>\n";
    // Without earlier values there is no outline to draw, and the chart shows this season's line
    // alone.
    if (!band.empty()) {
        std::string upper, lower, median;
        for (const auto& [d, v] : band) {
            upper += oneDecimal(x(d)) + "," + oneDecimal(y(v[2])) + " ";
            median += oneDecimal(x(d)) + "," + oneDecimal(y(v[1])) + " ";
        }
        // The lower edge is walked backwards so that the outline closes on itself: for days 1, 2,
        // 3 the points run 1, 2, 3 along the maxima and then 3, 2, 1 along the minima. Walked
        // forwards, the shape would cross itself.
        for (auto it = band.rbegin(); it != band.rend(); ++it) lower += oneDecimal(x(it->first)) + "," + oneDecimal(y(it->second[0])) + " ";
        svg += "<polygon class=\"band\" fill=\"#c6dbef\" stroke=\"none\" points=\"" + upper + lower + "\"><title>" +
               htmlEscape(earlier) + ": minimum to maximum</title></polygon>\n";
        svg += "<polyline class=\"band-median\" fill=\"none\" stroke=\"#6b8fb5\" stroke-width=\"1.5\" "
               "stroke-dasharray=\"6,4\" points=\"" + median + "\"><title>" + htmlEscape(earlier) +
               ": median</title></polyline>\n";
    }
    std::string points;
    // Drawn after the band, so the line lies on top of it. A day without a value leaves no gap;
    // its neighbours are joined directly.
    for (const auto& [d, v] : season) points += oneDecimal(x(d)) + "," + oneDecimal(y(v)) + " ";
    svg += "<polyline class=\"series\" fill=\"none\" stroke=\"#d62728\" stroke-width=\"2\" points=\"" + points +
           "\"><title>" + std::to_string(year) + "</title></polyline>\n</svg>\n";
    std::string legend = "<ul class=\"legend\"><li><span class=\"swatch\" style=\"background:#d62728\"></span>" +
                         std::to_string(year) + "</li><li><span class=\"swatch\" style=\"background:#c6dbef;height:10px\">"
                         "</span>" + htmlEscape(earlier) + ", minimum to maximum</li><li><span class=\"swatch\" "
                         "style=\"background:#6b8fb5\"></span>median</li></ul>\n";
    return "<section class=\"figure\">\n<h2>" + htmlEscape(title) + "</h2>\n" + svg + legend + "</section>\n";
}

}  // namespace

// Each measure's query selects season, date key and value in that order, so one loop can read them
// all into a map from season to day of year to value. Parameter 1 is the season limit and
// parameter 2 the gauge.
SeasonValues seasonValues(archive::Database& db, Measure measure, int gauge, int beforeYear) {
    std::string sql;
    switch (measure) {
        case Measure::naturalFlow:
            archive::checkRecords(db, "reach");  // the rows against their digests, once
            sql = "SELECT r.season, x.dateKey, x.reachNaturalFlow FROM reach x JOIN run r ON r.run = x.run "
                  "WHERE x.flowStationNo = ?2";
            break;
        case Measure::reservoirContent:
            archive::checkRecords(db, "reservoir");
            sql = "SELECT r.season, x.dateKey, x.reservoirContent FROM reservoir x JOIN run r ON r.run = x.run "
                  "WHERE x.resStationNo = ?2";
            break;
        case Measure::storageAccrued: {
            archive::checkRecords(db, "system");
            std::string sum;
            // Adds up the numbered columns from 1 to storageRights. A NULL in any one would make
            // the whole sum NULL, so each counts as 0 instead.
            for (int k = 1; k <= network::cap::storageRights; ++k)
                sum += (k > 1 ? " + " : "") + std::string("COALESCE(x.storageRightStored") + std::to_string(k) + ", 0)";
            // This measure has no station to select by. The condition that holds for any gauge
            // keeps parameter 2 in the statement for the common bind, and gives the AND below a
            // WHERE to follow.
            sql = "SELECT r.season, x.dateKey, " + sum + " FROM system x JOIN run r ON r.run = x.run WHERE ?2 = ?2";
            break;
        }
    }
    // A beforeYear of 0 lifts the limit. Within a season the runs come in order, so a day that
    // several runs hold ends up with the value of the last one.
    sql += " AND (?1 = 0 OR r.season < ?1) ORDER BY r.season, r.seasonRun";
    Statement s(db.handle(), sql);
    s.bind(1, static_cast<long long>(beforeYear)).bind(2, static_cast<long long>(gauge));
    SeasonValues out;
    // A NULL value is skipped, so it does not wipe out what an earlier run gave for that day. The
    // day of the year is the last three digits of the key: 2025200 gives 200.
    while (s.step())
        if (!s.isNull(2)) out[static_cast<int>(s.integer(0))][static_cast<int>(s.integer(1) % 1000)] = s.real(2);
    return out;
}

Band bandOf(const SeasonValues& seasons) {
    // Turns the values round from season by day to day by season, so each day collects one value
    // from each season that has it. A day exists here only once a value is added, so no list is
    // empty.
    std::map<int, std::vector<double>> byDay;
    for (const auto& [season, days] : seasons)
        for (const auto& [d, v] : days) byDay[d].push_back(v);
    Band band;
    for (auto& [d, v] : byDay) {
        std::sort(v.begin(), v.end());
        std::size_t n = v.size();
        // An odd count has a middle value: 10, 20, 40 gives 20. An even count takes the mean of
        // the two middle ones: 10, 20, 40, 60 gives 30.
        double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
        band[d] = {v.front(), median, v.back()};
    }
    return band;
}

// Builds one season out of all its runs: each results file is read by itself, each day is assigned
// to the last run that has it, and the records of the chosen days are joined in date order. Names
// and control data come from the last run.
Season archiveSeason(archive::Database& db, int year) {
    const std::vector<long long> runs = runsOf(db, year);
    // Past this point there is at least one run, which the calls to back() further down rely on.
    if (runs.empty()) throw ViewError(db.path() + ": the archive holds no run of season " + std::to_string(year));
    // Each run's results file read as flowac-view reads one (its stored bytes, exactly), with
    // the names of the last run's control file and diversion list.
    std::string tmpl = (std::filesystem::temp_directory_path() / "flowac-view-XXXXXX").string();
    // mkdtemp writes the final name into tmpl itself, and tmp points into that string.
    const char* tmp = ::mkdtemp(tmpl.data());
    if (!tmp) throw ViewError(std::string("a temporary folder cannot be made: ") + std::strerror(errno));
    // The destructor clears the folder on a normal return and when an exception passes through. It
    // uses an error code so that a failed removal does not throw during the unwinding.
    struct Remove {
        std::string dir;
        ~Remove() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } remove{tmp};
    // Writes one stored file of a run to the temporary folder and returns its path. The run number
    // goes in front, as in "12.FLOWAC.NAL", so that files of the same name from several runs do
    // not collide.
    auto extract = [&](const archive::RunInfo& run, const std::string& name) {
        for (const archive::RunInfo::File& f : run.files)
            if (f.name == name) {
                std::string path = remove.dir + "/" + std::to_string(run.run) + "." + name;
                auto out = platform::OutputFile::create(path);
                out->write(archive::fileBytes(db, f.sha256));
                // Flushed before the path is handed out, because the caller opens the file by name
                // straight away.
                out->flush();
                return path;
            }
        // An empty path says that the run has no file of this name; the control file and the
        // diversion list are then passed over.
        return std::string();
    };
    std::vector<Season> parts;
    std::vector<std::string> names;        // each run as the page names it: ARCHIVE:SEASON/N
    std::map<int, std::size_t> partOfDay;  // each day from the last run of the season that has it
    // A stored file that cannot be read is named by its run in the archive.
    auto named = [&](long long run, auto read) {
        try {
            read();
        } catch (const ViewError& e) {
            throw ViewError(db.path() + ": run " + std::to_string(run) + ": " + e.what());
        }
    };
    for (long long run : runs) {
        archive::RunInfo info = archive::findRun(db, std::to_string(run));
        named(run, [&] { parts.push_back(readResults(extract(info, "FLOWAC.NAL"))); });
        names.push_back(db.path() + ":" + std::to_string(year) + "/" + std::to_string(info.seasonRun));
        // Later runs overwrite earlier ones. If the first run has days 1 to 10 and the second 8 to
        // 12, days 1 to 7 belong to part 0 and 8 to 12 to part 1.
        for (int key : parts.back().days) partOfDay[key] = parts.size() - 1;
    }
    // The last run's season serves as the base for everything that does not go by day. It is a
    // copy, since the parts are still needed, and its fields filled day by day are emptied and
    // built again below.
    Season season = parts.back();
    season.records.clear();
    season.days.clear();
    season.sources.clear();
    season.dayFrom.clear();
    for (std::size_t p = 0; p < parts.size(); ++p) {
        Source source;
        source.file = names[p];
        source.firstDay = parts[p].days.front();
        source.lastDay = parts[p].days.back();
        // Sorts a run's days into those the season takes from it and those a later run replaced;
        // in the example above the first run has 1 to 7 used and 8 to 10 replaced.
        for (int key : parts[p].days) (partOfDay[key] == p ? source.used : source.replaced).push_back(key);
        season.sources.push_back(std::move(source));
    }
    // The map is ordered by key, so the days come out ascending and each once.
    for (const auto& [key, part] : partOfDay) {
        season.days.push_back(key);
        season.dayFrom[key] = static_cast<int>(part);
    }
    // The records are moved out, so the parts must not be read for them after this loop.
    for (std::size_t p = 0; p < parts.size(); ++p)
        for (ResultRecord& r : parts[p].records)
            if (partOfDay[r.dateKey] == p) season.records.push_back(std::move(r));
    // The sort has to be stable: the records of one day come from a single run, and they keep the
    // order they had in its file.
    std::stable_sort(season.records.begin(), season.records.end(),
                     [](const ResultRecord& a, const ResultRecord& b) { return a.dateKey < b.dateKey; });
    // Called only now, when the joined records stand in date order, so that it works on the whole
    // season and not on one run's share.
    continueToDate(season);
    archive::RunInfo last = archive::findRun(db, std::to_string(runs.back()));
    named(last.run, [&] {
        if (std::string control = extract(last, "FLOWAC.IND"); !control.empty()) readControl(season, control);
        if (std::string list = extract(last, "FLOWAC.DPL"); !list.empty()) readDiversionList(season, list);
    });
    return season;
}

// Everything is put together in memory and the folder is written last, so an error in reading the
// archive leaves no half-made page. Archive and file errors leave here as ViewError, so a caller
// has one type to catch.
void writeArchiveSeason(const std::string& archivePath, int year, std::vector<int> reaches,
                        const std::string& folder) {
    try {
        archive::Database db(archivePath, true);
        Season season = archiveSeason(db, year);
        // The band charts, for the reaches the page charts.
        std::set<int> present;
        for (const ResultRecord& r : season.records)
            if (r.type == formats::flow::ReachResult::type && season.reachOfGauge.count(r.id))
                present.insert(season.reachOfGauge.at(r.id));
        std::vector<int> bandReaches = reaches;
        // With no reaches asked for, the lowest reach alone gets a flow chart; a value of 0 means
        // that none is known, and there is then no such chart.
        if (bandReaches.empty()) {
            if (season.lowestReach) bandReaches.push_back(season.lowestReach);  // from the run's control file
        }
        std::set<int> earlierSeasons;
        for (const archive::RunInfo& r : archive::listRuns(db))
            if (r.season < year) earlierSeasons.insert(r.season);
        // The set is sorted, so its ends are the oldest and the newest season: 2021, 2023 and 2024
        // give "3 earlier seasons (2021 to 2024)".
        std::string earlier = earlierSeasons.empty() ? "no earlier season"
                              : earlierSeasons.size() == 1
                                  ? "season " + std::to_string(*earlierSeasons.begin())
                                  : std::to_string(earlierSeasons.size()) + " earlier seasons (" +
                                        std::to_string(*earlierSeasons.begin()) + " to " +
                                        std::to_string(*earlierSeasons.rbegin()) + ")";
        // Needed here only to turn a reach number into the station number that the query selects
        // by.
        auto state = std::make_unique<network::State>();
        std::string section = "<h1 id=\"earlier-seasons\">" + std::to_string(year) + " against " + htmlEscape(earlier) +
                              "</h1>\n";
        int chart = 0;
        // Adds one chart to the section. A single query fetches all seasons, which are then split:
        // the year itself becomes the line, earlier years the band, and later years are left out.
        auto add = [&](Measure m, int gauge, const std::string& title, const std::string& unit) {
            SeasonValues all = seasonValues(db, m, gauge, 0);
            // A season without values for this measure gives an empty map here, and so a chart
            // with no line.
            std::map<int, double> now = all[year];
            SeasonValues before;
            for (auto& [s, v] : all)
                if (s < year) before[s] = v;
            section += bandChart("band-" + std::to_string(++chart), title, unit, bandOf(before), now, year, earlier);
        };
        for (int reach : bandReaches) {
            auto name = season.reachName.find(reach);
            add(Measure::naturalFlow, state->flowStationNo(reach),
                "Natural flow at reach " + std::to_string(reach) +
                    (name == season.reachName.end() || name->second.empty() ? "" : " " + name->second),
                "Flow (cfs)");
        }
        // A set, because a reservoir has a record for each of many days but should get one chart.
        std::set<int> reservoirs;
        for (const ResultRecord& r : season.records)
            if (r.type == formats::flow::ReservoirResult::type) reservoirs.insert(r.id);
        for (int gauge : reservoirs) {
            auto name = season.reservoirName.find(gauge);
            add(Measure::reservoirContent, gauge,
                "Reservoir contents: " + (name == season.reservoirName.end() || name->second.empty()
                                              ? "reservoir " + std::to_string(gauge)
                                              : name->second),
                "Content (AF)");
        }
        // The gauge is 0 because this measure's query does not select by station.
        add(Measure::storageAccrued, 0, "Storage accrued to date under all storage rights", "Volume (AF)");

        std::string page = seasonPage(season, reaches);
        // The section goes in before the last closing body tag, or at the very end when the page
        // has none.
        std::size_t end = page.rfind("</body>");
        page.insert(end == std::string::npos ? page.size() : end, section);
        std::vector<ViewFile> files = csvFiles(season);
        files.push_back({"season.html", std::move(page)});
        files.push_back({"canals.html", canalsPage(season)});
        writeFolder(folder, files);
    } catch (const archive::ArchiveError& e) {
        throw ViewError(e.plain());
    } catch (const platform::FileError& e) {
        throw ViewError(e.what());
    }
}

}  // namespace view
