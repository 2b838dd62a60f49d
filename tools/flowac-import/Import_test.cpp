// flowac-import's parts: values into their fields exactly, records through the definitions,
// sources told apart and read, the STATIONS table. The whole tool on generated seasons is
// tests/import/import_test.py.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Daily.h"
#include "Readings.h"
#include "formats/flow/DailyDiversions.h"
#include "formats/flow/DailyFlows.h"
#include "formats/flow/DailyReservoirs.h"
#include "records/Read.h"

namespace import {
namespace {

// The result keeps the source's digits as text and never passes through a float. Leading and
// trailing zeros go ("060.80" gives "60.8") and a whole number gains a point while there is room:
// "380029" becomes the seven characters "380029.", but "1234567" already fills the field and stays
// bare. The zero before the point is given up when the width demands it, so "0.123456" (eight
// characters) fits as ".123456". What still needs eight columns, such as "123456.7", is refused
// rather than rounded.
TEST(FieldText, ValuesThatFitSevenColumnsStandAsTheSourceWroteThem) {
    struct Case {
        const char* source;
        const char* field;  // "" : refused
    } cases[] = {
        {"60.8", "60.8"},       {"060.80", "60.8"},    {"380029", "380029."},  {"1234567", "1234567"},
        {"0.00", "0."},         {"-0.175", "-0.175"},  {"0.123456", ".123456"}, {"-0.12345", "-.12345"},
        {"+5", "5."},           {"123456.7", ""},      {"12345678", ""},        {"0.1234567", ""},
        {"12x", ""},            {"", ""},              {"1.5E3", ""},           {"-", ""},
        {".5", "0.5"},          {"99999.9", "99999.9"},
    };
    for (const Case& c : cases) {
        // The trace puts the source text into a failure message, since the loop's cases all fail
        // at the same line.
        SCOPED_TRACE(c.source);
        EXPECT_EQ(fieldText(c.source, 7), c.field);
    }
}

// A record made for each kind reads back, through the programs' record definitions, as the
// value texts say (the float or double that strtof/strtod makes of them), in every column.
TEST(DailyRecord, ReadsBackThroughItsDefinitionAsTheTextSays) {
    using formats::flow::DiversionDayRecord;
    using formats::flow::FlowRecord;
    using formats::flow::ReservoirDayRecord;
    // The texts sit at the edges of the seven columns: "1234567" and "8388609" have no point and
    // must not be read back scaled, "-.12345" has no leading zero, and "0.1" and "99999.9" have no
    // exact binary form. 8388609 is 2^23 + 1, which needs all 24 bits of a float's significand.
    for (const char* t : {"0.", "60.8", "1234567", "-.12345", "99999.9", "0.1", "8388609"}) {
        SCOPED_TRACE(t);
        // Day 60 of 2024 is 29 February. The key is year * 1000 + day of the year, so the record's
        // year and day columns must join again to 2024060.
        const std::string f = dailyRecord(Kind::Gauge, 13185000, 2024060, 'P', {t});
        FlowRecord fr;
        // An assertion, because the fields of fr mean nothing unless the record was accepted; a
        // failure ends the test here.
        ASSERT_TRUE(FlowRecord::fromPlain(f, fr));
        EXPECT_EQ(fr.gauge, 13185000);
        EXPECT_EQ(fr.flag, 'P');
        EXPECT_EQ(fr.dateKey(), 2024060);
        // Exact equality is intended: both sides must round the same decimal text to the same
        // float, so a tolerance would hide a digit lost on the way to the record.
        EXPECT_EQ(fr.flow, std::strtof(t, nullptr));
        // Day 366 is the last of a leap year, and the blank flag must leave its column in place so
        // that the date does not shift.
        const std::string d = dailyRecord(Kind::Diversion, 13190100, 2024366, ' ', {t});
        DiversionDayRecord dr = DiversionDayRecord::from(records::Record::read(DiversionDayRecord::read, d));
        EXPECT_EQ(dr.divNumber, 13190100);
        EXPECT_EQ(dr.dateKey, 2024366);
        EXPECT_EQ(dr.diversion, std::strtof(t, nullptr));
    }
    const std::string r = dailyRecord(Kind::Reservoir, 13190000, 2024154, 'E', {"380029.", "-0.175", "1.25"});
    // The layout in columns: station 8, flag 1, year 4, day 3, then 7 for each value,
    // right-aligned. "380029." fills its field and so touches the day 154 before it; the fields
    // can be told apart by position but not by splitting at blanks.
    EXPECT_EQ(r, "13190000E2024154380029. -0.175   1.25");
    const ReservoirDayRecord rr = ReservoirDayRecord::from(records::Record::read(ReservoirDayRecord::read, r));
    EXPECT_EQ(rr.content, 380029.0);
    // The f suffix matters: -0.175 has no exact binary form, so its float and its double differ.
    // 380029 above is exact in both.
    EXPECT_EQ(rr.evaporation, -0.175f);
    EXPECT_EQ(rr.precipitation, 1.25f);
    // Day 1 is padded with blanks, not zeros, to three columns.
    EXPECT_EQ(dailyRecord(Kind::Gauge, 13185000, 2024001, ' ', {"60.8"}), "13185000 2024  1   60.8");
}

// The file name plays no part, only the text. The comment lines of an RDB file may be absent, a
// UTF-8 byte order mark before the JSON is skipped, and XML alone is not enough to count as
// WaterML. A CSV is known by its header, so "when,id,value" gives "", as does a record already in
// the daily files' own layout.
TEST(Sources, AreToldApartByTheirContent) {
    struct Case {
        const char* text;
        const char* format;
    } cases[] = {
        {"# data\n#\nagency_cd\tsite_no\tdatetime\n5s\t15s\t20d\n", "RDB"},
        {"agency_cd\tsite_no\tdatetime\n", "RDB"},
        {"<?xml version=\"1.0\"?>\n<wml2:Collection xmlns:wml2=\"http://www.opengis.net/waterml/2.0\">", "WaterML 2.0"},
        {"<?xml version=\"1.0\"?><html>", ""},
        {"\xEF\xBB\xBF{\"type\":\"FeatureCollection\"}", "Water Data API GeoJSON"},
        {"x,y,id,time_series_id,monitoring_location_id,parameter_code,statistic_id,time,value\n", "Water Data API CSV"},
        {"date,id,value\n2024-01-01,13185000,60.8\n", "CSV"},
        {"Date,13185000,13186000\n", "CSV"},
        {"when,id,value\n", ""},
        {"13185000 2024  1   60.8\n", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sourceFormat(c.text), c.format);
    }
}

TEST(Sources, RdbValueColumnByParameterAndStatisticWithItsCodes) {
    const std::string rdb =
        "# a comment\n"
        "agency_cd\tsite_no\tdatetime\t1234_00060_00003\t1234_00060_00003_cd\t1235_00065_00003\t1235_00065_00003_cd\n"
        "5s\t15s\t20d\t14n\t10s\t14n\t10s\n"
        "USGS\t13185000\t2024-06-01\t60.8\tA\t3.1\tA\n"
        "USGS\t13185000\t2024-06-02\t61\tP:e\t3.2\tP\n"
        "USGS\t13185000\t2024-06-03\t\tP:Ice\t\tP\n";
    const Source s = readSource("g.rdb", rdb);
    // Readings come row by row, with the series side by side within a row: index 2 is the second
    // day's 00060, and indexes 4 and 5 are the third day's 00060 and 00065.
    ASSERT_EQ(s.readings.size(), 6u);  // two series, three days
    const Reading& second = s.readings[2];
    EXPECT_EQ(second.sourceId, "13185000");
    EXPECT_EQ(second.parameter, "00060");
    EXPECT_EQ(second.statistic, "00003");
    EXPECT_EQ(second.dateKey, 2024154);
    EXPECT_EQ(second.values, std::vector<std::string>{"61"});
    EXPECT_EQ(second.codes, "P:e");
    EXPECT_EQ(second.line, 5);
    EXPECT_EQ(second.column, 26);
    // A day without a value still yields a reading, with an empty text, so that its code (here
    // Ice) is not lost.
    EXPECT_EQ(s.readings[4].values, std::vector<std::string>{""});
    EXPECT_EQ(s.readings[4].codes, "P:Ice");
    EXPECT_EQ(s.readings[5].parameter, "00065");
}

// The position depends on what is wrong: a bad cell has line and column ("2024-13-01" follows the
// seven characters of "USGS", "1" and two tabs, hence 3:8), a row with too few cells has its line,
// and a document lacking a whole part has the file name alone.
TEST(Sources, RefusalsNameTheFileLineAndColumn) {
    struct Case {
        const char* text;
        const char* message;  // what the ImportError starts with
    } cases[] = {
        {"agency_cd\tsite_no\tdatetime\t1_00060_00003\n5s\t15s\t20d\t14n\nUSGS\t1\t2024-13-01\t5\n", "r:3:8: \"2024-13-01\" is not a date"},
        {"agency_cd\tsite_no\tdatetime\t1_00060_00003\n5s\t15s\t20d\t14n\nUSGS\t1\t2024-01-01\n", "r:3: 3 tab-separated cells"},
        {"date,id,value\n2024-01-01,\"13185000,60.8\n", "r:2: a quote that is not closed"},
        {"date,id,value\n2024-01-01,,60.8\n", "r:2:12: no station id"},
        {"{\"features\": [ {\"properties\": {\"time\": \"2024-01-01\"}} }", "r:1:"},
        {"{\"type\":\"FeatureCollection\"}", "r: JSON without a \"features\" list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            readSource("r", c.text);
            // Reached when nothing was thrown; without it, input wrongly accepted would pass the
            // test.
            ADD_FAILURE() << "not refused";
        } catch (const ImportError& e) {
            // Comparing just the beginning leaves the rest of the message free to change. For the
            // broken JSON that means "r:1:", so neither the column nor the parser's wording is
            // fixed.
            EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.message).size()), c.message) << e.what();
        }
    }
}

// The two forms differ in how they say the same thing: null against an empty cell for no value,
// and a JSON list against one quoted cell "ICE,e" for the qualifiers. Both must end in the same
// Reading, so that later steps need not know the format.
TEST(Sources, WaterDataApiGeoJsonAndCsvGiveTheSameReadings) {
    const std::string geojson = R"({"type":"FeatureCollection","features":[
      {"type":"Feature","properties":{"time_series_id":"ts1","monitoring_location_id":"USGS-13185000",
       "parameter_code":"00060","statistic_id":"00003","time":"2024-06-01","value":"60.8",
       "unit_of_measure":"ft^3/s","approval_status":"Provisional","qualifier":["ICE","e"]}},
      {"type":"Feature","properties":{"time_series_id":"ts1","monitoring_location_id":"USGS-13185000",
       "parameter_code":"00060","statistic_id":"00003","time":"2024-06-02","value":null,
       "unit_of_measure":"ft^3/s","approval_status":"Approved","qualifier":null}}]})";
    const std::string csv =
        "x,y,id,time_series_id,monitoring_location_id,parameter_code,statistic_id,time,value,unit_of_measure,approval_status,qualifier\n"
        "1,2,a,ts1,USGS-13185000,00060,00003,2024-06-01,60.8,ft^3/s,Provisional,\"ICE,e\"\n"
        "1,2,b,ts1,USGS-13185000,00060,00003,2024-06-02,,ft^3/s,Approved,\n";
    const Source a = readSource("a.json", geojson), b = readSource("b.csv", csv);
    ASSERT_EQ(a.readings.size(), 2u);
    ASSERT_EQ(b.readings.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.readings[i].sourceId, b.readings[i].sourceId);
        EXPECT_EQ(a.readings[i].dateKey, b.readings[i].dateKey);
        EXPECT_EQ(a.readings[i].values, b.readings[i].values);
        EXPECT_EQ(a.readings[i].codes, b.readings[i].codes);
        EXPECT_EQ(a.readings[i].unit, "ft^3/s");
    }
    // The approval status is shortened to its letter and put first, then the qualifiers follow,
    // joined by colons as in the RDB codes.
    EXPECT_EQ(a.readings[0].codes, "P:ICE:e");
    EXPECT_EQ(a.readings[1].codes, "A");
    // The id keeps its agency prefix in the reading; it is sameStation that looks past it.
    EXPECT_TRUE(sameStation("13185000", a.readings[0].sourceId));
    EXPECT_FALSE(sameStation("13185001", a.readings[0].sourceId));
}

TEST(Sources, CsvLongWideAndReservoirForms) {
    // In the wide form the header cells are the station ids, and each row gives one reading per
    // station, empty cells included: two dates by two stations make four. The second date,
    // 6/2/2024, is read month first, giving 2 June, day 154.
    const Source wide = readSource("w.csv", "date,13190100,13190200\n2024-06-01,10.5,\n6/2/2024,11,3\n");
    ASSERT_EQ(wide.readings.size(), 4u);
    EXPECT_EQ(wide.readings[1].sourceId, "13190200");
    EXPECT_EQ(wide.readings[1].values, std::vector<std::string>{""});
    EXPECT_EQ(wide.readings[2].dateKey, 2024154);
    // Here the date is already a year-and-day key. The row stays one reading with three values in
    // the order content, evaporation, precipitation, and reservoirRow marks that they are not a
    // series.
    const Source res = readSource("r.csv", "date,id,content,evaporation,precipitation,flag\n2024154,R1,380029,-0.175,0,e\n");
    ASSERT_EQ(res.readings.size(), 1u);
    EXPECT_TRUE(res.readings[0].reservoirRow);
    EXPECT_EQ(res.readings[0].values, (std::vector<std::string>{"380029", "-0.175", "0"}));
    EXPECT_EQ(res.readings[0].codes, "e");
}

#ifdef FLOWAC_WATERML
// WaterML 2.0: the station from the monitoring point, the unit from the series, the qualifiers of
// each point, and a point whose value is nil as no value.
TEST(Sources, WaterMlSeriesWithQualifiersAndNilValues) {
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<wml2:Collection xmlns:wml2=\"http://www.opengis.net/waterml/2.0\" "
        "xmlns:gml=\"http://www.opengis.net/gml/3.2\" xmlns:om=\"http://www.opengis.net/om/2.0\" "
        "xmlns:swe=\"http://www.opengis.net/swe/2.0\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        "<wml2:observationMember><om:OM_Observation>\n"
        "<om:observedProperty xlink:href=\"#00060\"/>\n"
        "<om:featureOfInterest><wml2:MonitoringPoint><gml:identifier>USGS.13185000</gml:identifier></wml2:MonitoringPoint></om:featureOfInterest>\n"
        "<om:result><wml2:MeasurementTimeseries gml:id=\"t\">\n"
        "<wml2:defaultPointMetadata><wml2:DefaultTVPMeasurementMetadata><wml2:uom code=\"ft3/s\"/></wml2:DefaultTVPMeasurementMetadata></wml2:defaultPointMetadata>\n"
        "<wml2:point><wml2:MeasurementTVP><wml2:time>2025-07-18T00:00:00-07:00</wml2:time><wml2:value>612</wml2:value>"
        "<wml2:metadata><wml2:TVPMeasurementMetadata><wml2:qualifier><swe:Category><swe:value>P</swe:value></swe:Category></wml2:qualifier>"
        "<wml2:qualifier><swe:Category><swe:value>e</swe:value></swe:Category></wml2:qualifier></wml2:TVPMeasurementMetadata></wml2:metadata>"
        "</wml2:MeasurementTVP></wml2:point>\n"
        "<wml2:point><wml2:MeasurementTVP><wml2:time>2025-07-19</wml2:time><wml2:value xsi:nil=\"true\"/></wml2:MeasurementTVP></wml2:point>\n"
        "</wml2:MeasurementTimeseries></om:result></om:OM_Observation></wml2:observationMember></wml2:Collection>\n";
    const Source s = readSource("w.xml", xml);
    EXPECT_EQ(s.format, "WaterML 2.0");
    ASSERT_EQ(s.readings.size(), 2u);
    EXPECT_EQ(s.readings[0].sourceId, "USGS.13185000");
    EXPECT_EQ(s.readings[0].parameter, "00060");
    EXPECT_EQ(s.readings[0].unit, "ft3/s");
    // 18 July is day 199 of 2025 (181 days to the end of June, plus 18). The first point's time
    // carries an hour and an offset, the second is a bare date; both forms are accepted.
    EXPECT_EQ(s.readings[0].dateKey, 2025199);
    EXPECT_EQ(s.readings[0].values, std::vector<std::string>{"612"});
    EXPECT_EQ(s.readings[0].codes, "P:e");
    EXPECT_EQ(s.readings[0].line, 8);
    EXPECT_EQ(s.readings[1].values, std::vector<std::string>{""});
    try {
        readSource("bad.xml", "<wml2:Collection xmlns:wml2=\"http://www.opengis.net/waterml/2.0\">\n<a></b>");
        ADD_FAILURE() << "not refused";
    } catch (const ImportError& e) {
        // The mismatched name b stands at column 6 of the second line, so the parser's position
        // has to come through into the message. Of its wording just the first letter is compared.
        EXPECT_EQ(std::string(e.what()).substr(0, 14), "bad.xml:2:6: n") << e.what();
    }
}
#else
TEST(Sources, WaterMlIsRefusedWhereTheBuildReadsNone) {
    try {
        readSource("w.xml", "<wml2:Collection xmlns:wml2=\"http://www.opengis.net/waterml/2.0\"/>");
        ADD_FAILURE() << "not refused";
    } catch (const ImportError& e) {
        // The text is searched for anywhere in the message because the file name may come first.
        EXPECT_NE(std::string(e.what()).find("reads no WaterML"), std::string::npos) << e.what();
    }
}
#endif

TEST(Units, FactorsToTheDailyFilesUnits) {
    EXPECT_EQ(*unitFactor("cfs", Field::Flow), 1);
    EXPECT_EQ(*unitFactor("ft^3/s", Field::Flow), 1);
    EXPECT_NEAR(*unitFactor("m3/s", Field::Flow), 35.3146667, 1e-6);
    // Multiplying by the divisor should give 1: 1.9835 acre-feet a day make one cfs, so the factor
    // is its reciprocal. The tolerance of 1e-15 leaves room for little more than rounding in the
    // last bits.
    EXPECT_NEAR(*unitFactor("AF/day", Field::Flow) * 1.9835, 1, 1e-15);
    EXPECT_NEAR(*unitFactor("m3", Field::Content) * 1233.48183754752, 1, 1e-15);
    EXPECT_NEAR(*unitFactor("mm", Field::Depth) * 25.4, 1, 1e-15);
    // A unit is judged together with its field: m3/s is known for a flow but gives nothing for a
    // content.
    EXPECT_FALSE(unitFactor("m3/s", Field::Content));
    EXPECT_FALSE(unitFactor("gallons", Field::Flow));
}

// Rows keep the table's order. Optional columns may be left out of the header or left empty in a
// row, as the first row's unit and the second row's name are.
TEST(Stations, TableRowsAndTheirRefusals) {
    const Stations t = readStations("S", "source_id,kind,number,unit,name\nUSGS-13185000,gauge,13185000,,Ulmar\n"
                                         "R1,reservoir,13190000,m3;mm,\n");
    ASSERT_EQ(t.rows.size(), 2u);
    // The table has no parameter or statistic column, so these are the defaults a gauge row
    // receives.
    EXPECT_EQ(t.rows[0].parameter, "00060");
    EXPECT_EQ(t.rows[0].statistic, "00003");
    EXPECT_EQ(t.rows[0].name, "Ulmar");
    EXPECT_EQ(t.rows[1].kind, Kind::Reservoir);
    // A reservoir holds two sorts of quantity, so its unit cell has two parts split by a
    // semicolon: m3 for the content, mm for the depths. The cell is kept as written.
    EXPECT_EQ(t.rows[1].unit, "m3;mm");
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"source_id,number\n", "S:1: the header names no column kind"},
        {"source_id,kind,number\nA,canal,1\n", "S:2: kind \"canal\""},
        {"source_id,kind,number\nA,gauge,13213001\n", "S:2: number 13213001 is outside"},
        {"source_id,kind,number\nA,gauge,12a\n", "S:2: number \"12a\""},
        {"source_id,kind,number\nA,gauge,1\nB,gauge,1\n", "S:3: gauge 1 is fed a second time"},
        {"source_id,kind,number\nA,gauge,1\nA,diversion,2\n", "S:3: source A is named a second time"},
        {"source_id,kind,number,unit\nA,gauge,1,furlongs\n", "S:2: unit \"furlongs\""},
        {"source_id,kind,number,factor\nA,gauge,1,-2\n", "S:2: factor \"-2\""},
        {"", "S: empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            readStations("S", c.text);
            ADD_FAILURE() << "not refused";
        } catch (const ImportError& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.message).size()), c.message) << e.what();
        }
    }
}

// Adding 1 to a key is right only within a year: after 2024366 comes 2025001, and whether day 366
// exists depends on the year.
TEST(Calendar, TheDayAfter) {
    EXPECT_EQ(nextDay(2024365), 2024366);
    EXPECT_EQ(nextDay(2024366), 2025001);
    EXPECT_EQ(nextDay(2025365), 2026001);
    // The Gregorian calendar gives 2100 only 365 days; the key here must follow the simpler rule,
    // or it would disagree with the programs that read the files.
    EXPECT_EQ(nextDay(2100365), 2100366);  // every fourth year, as the programs count
}

}  // namespace
}  // namespace import
