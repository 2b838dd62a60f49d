// Reading the user list, the carryover and the storage used: where lists end, which record holds
// a fixed role, the refusals, and the matching of STORAL.USE to the users.
#include "storage/Inputs.h"

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

#include "formats/storal/UserList.h"
#include "records/Problems.h"

namespace storage {
namespace {

using platform::InputFile;

// A SpaceRecord of a user with 100 AF of QUARRYGAP space (the line without its line end).
std::string spaceLine(int number, char userClass = ' ') {
    // Only the first account is given space. The line end is dropped below because lines() adds
    // its own.
    std::string line = formats::storal::SpaceRecord{number, userClass, "USER " + std::to_string(number), {100}}.line();
    line.pop_back();
    return line;
}

std::string lines(std::initializer_list<std::string> ls) {
    std::string t;
    for (const auto& l : ls) t += l + "\n";
    return t;
}

// Returns the refusal that `f` throws. When nothing is thrown, the test is marked failed and an
// empty Refusal comes back, so the caller's comparisons still run; other exceptions pass through.
Refusal refusalOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Refusal& r) {
        return r;
    }
    ADD_FAILURE() << "no refusal";
    return {};
}

TEST(UserList, EndsAtAZeroOrBlankNumberAndLaterRecordsAreNotRead) {
    // Both a written zero and eight blanks must end the list. The malformed record after them
    // would cause a refusal if it were read, so reaching the assertions shows that reading
    // stopped.
    for (const char* end : {"       0", "        "}) {
        auto spa = InputFile::fromText("STORAL.SPA", lines({spaceLine(13201991), spaceLine(10000002), end,
                                                            "1000000X bad field is never read"}));
        Storal s;
        readUsers(spa, s);
        ASSERT_EQ(s.userCount(), 2);
        EXPECT_EQ(s.user(2).userNumber, 10000002);
        EXPECT_EQ(s.user(2).space[quarryGap], 100);
        EXPECT_EQ(s.user(2).userName, "USER 10000002     ");
    }
}

TEST(UserList, AFixedRoleGoesToTheLastRecordWithItsNumber) {
    // The same number stands at positions 1 and 3. The second sighting overwrites the role with 3,
    // so user 1 loses the exemption although its number is the same.
    auto spa = InputFile::fromText("STORAL.SPA", lines({spaceLine(99999050), spaceLine(13201991), spaceLine(99999050)}));
    Storal s;
    readUsers(spa, s);
    EXPECT_EQ(s.roles.floodControlUser, 2);
    EXPECT_FALSE(exemptFromLoss(s, 1));
    EXPECT_TRUE(exemptFromLoss(s, 3));
}

TEST(UserList, RefusesWhatTheRulesCannotHold) {
    std::string many = spaceLine(13201991) + "\n";
    for (int k = 1; k <= 80; ++k) many += spaceLine(20000000 + k) + "\n";
    using Kind = records::Problem::Kind;
    struct Case {
        std::string spa, message;
        Kind kind;
        int key, line;  // the user refused or missing, and the line (0: the list as a whole)
    } cases[] = {
        {many, " USER 20000080 IN STORAL.SPA IS REFUSED: THE USER LIST HOLDS AT MOST 80 USERS", Kind::valueOutOfRange,
         20000080, 81},
        {lines({spaceLine(10000001)}), " USER 13201991 IS NOT IN STORAL.SPA; IT MUST BE IN THE USER LIST",
         Kind::missingRecord, 13201991, 0},
        {"", " USER 13201991 IS NOT IN STORAL.SPA; IT MUST BE IN THE USER LIST", Kind::missingRecord, 13201991, 0},
        {lines({spaceLine(13201991), spaceLine(13203000)}), " USER 13203000 IS IN STORAL.SPA WITHOUT USER 13202995",
         Kind::missingRecord, 13202995, 0},
        {lines({spaceLine(13201991), spaceLine(13209480)}), " USER 13209480 IS IN STORAL.SPA WITHOUT USER 13210005",
         Kind::missingRecord, 13210005, 0},
    };
    // Each case starts from a new state and stops at its first problem. The key names the refused
    // user in the first case and the absent one in the others, so 13203000 without its partner
    // gives 13202995.
    for (const Case& c : cases) {
        auto spa = InputFile::fromText("STORAL.SPA", c.spa);
        Storal s;
        Refusal r = refusalOf([&] { readUsers(spa, s); });
        EXPECT_EQ(r.problem.message, c.message);
        EXPECT_TRUE(r.problem.pause);
        EXPECT_EQ(r.problem.kind, c.kind) << c.message;
        EXPECT_EQ(r.problem.key, c.key) << c.message;
        EXPECT_EQ(r.problem.file, "STORAL.SPA") << c.message;
        EXPECT_EQ(r.problem.line, c.line) << c.message;
    }
}

// A valid list of four users, shared by the carryover and storage-used tests. Their records are
// matched against this order, with 13201991 first.
Storal fourUsers() {
    auto spa = InputFile::fromText("STORAL.SPA", lines({spaceLine(13201991), spaceLine(10000002),
                                                        spaceLine(10000003), spaceLine(10000004)}));
    Storal s;
    readUsers(spa, s);
    return s;
}

TEST(Carryover, RecordsWithOneImpliedDecimalAndAShortFile) {
    Storal s = fourUsers();
    // Digits without a point take one implied decimal, so 1234 becomes 123.4 and 55 becomes 5.5,
    // while a written point is kept, as in 20.0. Two records for four users also make the file
    // short.
    auto cry = InputFile::fromText("STORAL.CRY", lines({
                                                     "13201991 USER                0.0    1234     0.0 55  0      10.0      20.0",
                                                     "10000002 USER                0.0    20.0    30.0  0  0       0.0       5.0",
                                                 }));
    // The third user finds no record, so the result is false, yet the first two users keep what
    // was read.
    EXPECT_FALSE(readCarryover(cry, s));
    EXPECT_DOUBLE_EQ(s.user(1).carryover[merrivalRanch], 123.4);
    EXPECT_DOUBLE_EQ(s.user(1).carryover[merrivalLastFill], 5.5);
    EXPECT_EQ(s.user(1).transfer, 10);
    EXPECT_EQ(s.user(2).carryover[stonyGate], 30);
    EXPECT_EQ(s.user(2).rentalPool, 5);
    EXPECT_EQ(s.user(3).carryover[merrivalRanch], 0);  // not reached: zero
    EXPECT_EQ(s.user(4).rentalPool, 0);
}

TEST(Carryover, ANumberThatIsNotTheUsersStopsWithBothNumbers) {
    Storal s = fourUsers();
    // The first two records hold only a number and pass, so blank amounts are accepted. The third
    // is compared with the third user, 10000003, and differs.
    auto cry = InputFile::fromText("STORAL.CRY", lines({"13201991", "10000002", "10000009"}));
    Refusal r = refusalOf([&] { readCarryover(cry, s); });
    EXPECT_EQ(r.problem.message, " DIVERSION 10000009 FROM STORAL.CRY IS DIFFERENT THAN DIVERSION 10000003 FROM STORAL.SPA");
    EXPECT_TRUE(r.problem.pause);
    EXPECT_EQ(r.problem.kind, records::Problem::Kind::wrongRecord);  // the record of user 10000009 for 10000003
    // `otherKey` is the number found in the file and `key` the user it was expected for.
    EXPECT_EQ(r.problem.otherKey, 10000009);
    EXPECT_EQ(r.problem.key, 10000003);
    EXPECT_EQ(r.problem.line, 3);
}

TEST(StorageUsed, RecordsOutOfOrderAreHeldUntilTheirUserComes) {
    Storal s = fourUsers();
    // users 1, 3, 2: user 2's record is held to the end, so users 2 and 4 get zero; the record
    // after it is never read
    auto use = InputFile::fromText("STORAL.USE", lines({"13201991D2023304      11.0", "10000003D2023304      33.0",
                                                        "10000002D2023304      22.0", "10000004D2023304   bad"}));
    // User 1 takes its record. User 2 meets 10000003, which is held and goes to user 3. User 4
    // then reads 10000002, which matches nobody still to come, so the malformed fourth line is not
    // reached.
    readStorageUsed(use, s);
    EXPECT_EQ(s.user(1).storageUsed, 11);
    EXPECT_EQ(s.user(2).storageUsed, 0);
    EXPECT_EQ(s.user(3).storageUsed, 33);
    EXPECT_EQ(s.user(4).storageUsed, 0);

    // The state still holds 11 and 33 from the reading above, so this also shows that an empty
    // file overwrites old values with zero.
    auto empty = InputFile::fromText("STORAL.USE", "");
    readStorageUsed(empty, s);
    for (const User& u : s.users) EXPECT_EQ(u.storageUsed, 0);

    // User 1's record matches and is released, so user 2 has to read the malformed line. The
    // message is the general one for this file and does not name the field.
    auto bad = InputFile::fromText("STORAL.USE", lines({"13201991D2023304      11.0", "10000002D2023304     2 2,0"}));
    Refusal r = refusalOf([&] { readStorageUsed(bad, s); });
    EXPECT_EQ(r.problem.message, " ERROR ENCOUNTERED READING STORAGE USED DATA");
    EXPECT_TRUE(r.problem.pause);
}

TEST(OtherInputs, EmptyUncAndShortIndAreRefused) {
    auto unc = InputFile::fromText("STORAL.UNC", "");
    Refusal r = refusalOf([&] { readUnc(unc); });
    EXPECT_EQ(r.problem.message, " ERR READING STORAL.UNC ");
    EXPECT_TRUE(r.problem.pause);

    // Four lines, three of them blank: a blank line counts as a record, so the reading fails only
    // at the fifth.
    auto ind = InputFile::fromText("STORAL.IND", lines({"         QUARRYGAP            12000.0   12000.0     200.0",
                                                        "", "", ""}));
    Storal s;
    r = refusalOf([&] { readAccounts(ind, s); });
    EXPECT_EQ(r.problem.message, " STORAL.IND HOLDS FEWER THAN FIVE RESERVOIR ACCOUNT RECORDS");
    EXPECT_FALSE(r.problem.pause);
    // Accounts stored before the refusal remain, and the name keeps its padding to 18 characters.
    EXPECT_EQ(s.accounts[quarryGap].accountName, "QUARRYGAP         ");
    EXPECT_EQ(s.accounts[quarryGap].accountEvaporation, 200.0f);
}

// A collecting sink hears of every problem of the files, and the reading goes on: an unreadable
// record is passed over for the next, a user whose carryover record is another's keeps zero.
TEST(Inputs, ACollectingSinkHearsOfEveryProblem) {
    // The middle record is reported and passed over, which leaves 10000001 as user 1 and 13203000
    // as user 2. The list then lacks both 13201991 and the partner of 13203000, giving three
    // problems from one file.
    auto spa = InputFile::fromText("STORAL.SPA", lines({spaceLine(10000001), "1000000X", spaceLine(13203000)}));
    Storal s;
    records::CollectingSink sink;
    readUsers(spa, s, sink);
    auto cry = InputFile::fromText("STORAL.CRY", lines({"10000009", "13203000 USER                0.0    20.0"}));
    // True despite the mismatch on the first record, because both users had a record to read. The
    // second is still matched with user 2.
    EXPECT_TRUE(readCarryover(cry, s, sink));
    // User 1's own record is unreadable, so the next one is read while user 1 is being served. It
    // belongs to 13203000, so user 1 gets zero and user 2 receives the held record.
    auto use = InputFile::fromText("STORAL.USE", lines({"10000001D2023304       1,0", "13203000D2023304      33.0"}));
    readStorageUsed(use, s, sink);
    // One account record only, so the reader reports once, at the second, and returns.
    auto ind = InputFile::fromText("STORAL.IND", lines({"         QUARRYGAP            12000.0   12000.0     200.0"}));
    readAccounts(ind, s, sink);
    std::vector<std::string> got;
    // Each problem becomes file, line, an optional pause mark and message, so one comparison
    // covers all four and the order of reporting.
    for (const records::Problem& p : sink.problems())
        got.push_back(p.file + ":" + std::to_string(p.line) + ":" + (p.pause ? "pause" : "") + p.message);
    const std::vector<std::string> want = {
        "STORAL.SPA:2: ERROR READING STORAL.SPA LINE 2 COLUMNS 1-8: \"1000000X\" IS NOT A VALID I8 FIELD",
        "STORAL.SPA:0:pause USER 13201991 IS NOT IN STORAL.SPA; IT MUST BE IN THE USER LIST",
        "STORAL.SPA:0:pause USER 13203000 IS IN STORAL.SPA WITHOUT USER 13202995",
        "STORAL.CRY:1:pause DIVERSION 10000009 FROM STORAL.CRY IS DIFFERENT THAN DIVERSION 10000001 FROM STORAL.SPA",
        "STORAL.USE:1:pause ERROR ENCOUNTERED READING STORAGE USED DATA",
        "STORAL.IND:0: STORAL.IND HOLDS FEWER THAN FIVE RESERVOIR ACCOUNT RECORDS",
    };
    EXPECT_EQ(got, want);
    // The values kept beside the problems: the users whose records matched have their amounts, and
    // the other one has zero.
    ASSERT_EQ(s.userCount(), 2);
    EXPECT_EQ(s.user(2).carryover[merrivalRanch], 20);
    EXPECT_EQ(s.user(1).storageUsed, 0);
    EXPECT_EQ(s.user(2).storageUsed, 33);
}

}  // namespace
}  // namespace storage
