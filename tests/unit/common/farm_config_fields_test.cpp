/*
 * Checks that the fields of a FarmConfig can be read and written by name, and that settings given
 * as JSON end up in them. Field names, settings rows and the run record are tied together: rows
 * follow the field order, their defaults, the first aside, equal those of a fresh record, and
 * BuildRunRecord fills a record from JSON by those rows. Adding, removing or moving a field
 * therefore changes the counts and positions expected below.
 */
#include "common/farm_config_fields.h"

#include <gtest/gtest.h>

#include <set>

#include "common/config_var_list.h"
#include "common/run_record.h"
#include "tests/unit/common/farm_config_reading.h"

using namespace tarnell::common;
using tarnell::tests::FieldNames;
using tarnell::tests::GetField;

using Json = nlohmann::ordered_json;

TEST(FarmConfigFields, AnswersExactlyForEachOfItsNames) {
  FarmConfig config;
  const auto names = FieldNames();
  // The 17 options, the 7 later ones and the 22 run-time fields.
  EXPECT_EQ(names.size(), 46u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 46u);
  for (const auto& name : names) EXPECT_TRUE(HasField(config, name)) << name;
  // Near misses: a name must match in full, with its underscore and its case, and the empty name
  // is no field.
  for (const char* name : {"_DUNGWAITTIMEOUT", "farmtarget", "_farmtarget", "", "LATEST_VERSIONS"})
    EXPECT_FALSE(HasField(config, name)) << name;
}

TEST(FarmConfigFields, AnUnknownNameIsAnAttributeError) {
  FarmConfig config;
  try {
    GetField(config, "_DUNGWAITTIMEOUT");
    FAIL();
  } catch (const AttributeError& e) {
    EXPECT_STREQ(e.what(), "FarmConfig对象没有属性'_DUNGWAITTIMEOUT'");
  }
  EXPECT_THROW(SetField(config, "_NOPE", 1), AttributeError);
}

TEST(FarmConfigFields, ReadsAndWritesTheMembersByName) {
  FarmConfig config;
  const struct {
    const char* name;
    Json value;
  } cases[] = {{"_FARMTARGET", "shui_lu"},
               {"_WHOWILLOPENIT", 6},
               {"_ACTIVE_REST", false},
               {"_ADBPORT", "16384"},
               {"_ADBPORT", 5556},
               {"LATEST_VERSION", "1.8.0"},
               {"LATEST_VERSION", nullptr},
               {"_SPELLSKILLCONFIG", {"A", "B"}},
               {"_LAPTIME", 12.5},
               {"_MAXRETRYLIMIT", 25},
               {"_ACTIVESPELLSEQUENCE", {{"feature", {"skill"}}}},
               {"_ACTIVESPELLSEQUENCE", nullptr}};
  // One record takes the cases in turn, so the null after 1.8.0 also shows that an optional field
  // can be cleared again.
  for (const auto& c : cases) {
    SetField(config, c.name, c.value);
    EXPECT_EQ(GetField(config, c.name), c.value) << c.name;
  }
  // GetField and SetField could agree on a wrong member and still pass the loop, so two members
  // are read directly.
  SetField(config, "_MAXRETRYLIMIT", 30);
  EXPECT_EQ(config.run.maxretrylimit, 30);
  SetField(config, "_SYSTEMAUTOCOMBAT", true);
  EXPECT_TRUE(config.options.systemautocombat);
}

namespace {
// Every field that has a JSON value.
Json Snapshot(const FarmConfig& config) {
  Json values = Json::object();
  for (const auto& name : FieldNames()) {
    // A field with no JSON value throws std::invalid_argument when read and is left out, which
    // leaves 42 of the 46 names.
    try {
      values[name] = GetField(config, name);
    } catch (const std::invalid_argument&) {
    }
  }
  return values;
}
}  // namespace

TEST(FarmConfigFields, AValueOfTheWrongKindNamesTheFieldAndChangesNothing) {
  FarmConfig config;
  const Json before = Snapshot(config);
  // Kinds are not converted: true is no integer, 1 is no bool, and 1.5 is not rounded.
  // LATEST_VERSION takes null or text but not false.
  const struct {
    const char* name;
    Json value;
  } cases[] = {{"_WHOWILLOPENIT", "1"}, {"_WHOWILLOPENIT", 1.5},   {"_WHOWILLOPENIT", true},
               {"_ACTIVE_REST", 1},     {"_FARMTARGET", 3},        {"_SPELLSKILLCONFIG", {1}},
               {"_LAPTIME", "x"},       {"LATEST_VERSION", false}, {"_FORCESTOPING", true},
               {"_MSGQUEUE", nullptr}};
  for (const auto& c : cases) {
    try {
      SetField(config, c.name, c.value);
      ADD_FAILURE() << c.name << " accepted " << c.value.dump();
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("'") + c.name + "'"), std::string::npos) << e.what();
    }
  }
  // Compared after all the refused writes, so a value stored before its throw would show here.
  EXPECT_EQ(Snapshot(config), before);
  EXPECT_EQ(Snapshot(config).size(), 42u);
}

TEST(ConfigVarList, RowsMatchTheRecordAndRowOneComesFromTheCatalogue) {
  const auto rows = MakeConfigVarList({{"A", "a_code"}, {"B", "b_code"}});
  // The 17 every settings file has, then the later ones a file may lack.
  ASSERT_EQ(rows.size(), 24u);
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].optional_in_file, i >= 17) << rows[i].key;
  EXPECT_EQ(rows[0].key, "_FARMTARGET_TEXT");
  EXPECT_EQ(rows[0].default_value, "A");
  // With no quests there is no first name to offer, and the default is empty text.
  EXPECT_EQ(MakeConfigVarList({})[0].default_value, "");
  EXPECT_EQ(rows[13].key, "_ADBPORT");
  EXPECT_TRUE(rows[13].default_value.is_number());
  EXPECT_EQ(rows[16].key, "_SPELLSKILLCONFIG");

  // Each default is what a fresh record already holds (row 1 aside).
  const FarmConfig fresh;
  const auto names = FieldNames();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Rows come in the same order as the first 24 field names, so one index serves both.
    EXPECT_EQ(rows[i].key, names[i]);
    if (i == 0) continue;
    EXPECT_EQ(GetField(fresh, rows[i].key), rows[i].default_value) << rows[i].key;
  }
}

TEST(RunRecord, CopiesEveryRowAndReportsTheMissingKeys) {
  const auto rows = MakeConfigVarList({{"A", "a"}});
  const Json settings = {{"_FARMTARGET", "a"}, {"_ADBPORT", "5555"}, {"_KARMAADJUST", "-2"}, {"other", 1}};
  const RunRecord built = BuildRunRecord(settings, rows);
  EXPECT_EQ(built.record->options.farmtarget, "a");
  EXPECT_EQ(built.record->options.karmaadjust, "-2");
  EXPECT_EQ(built.record->options.farmtarget_text, "A");
  // Three of the 17 required keys are given, which leaves 14; the 7 later rows are not reported
  // when absent, and the unknown key "other" does not count.
  EXPECT_EQ(built.missing_keys.size(), 14u);
  EXPECT_EQ(built.missing_keys.front(), "_FARMTARGET_TEXT");
  EXPECT_EQ(built.missing_keys.back(), "_SPELLSKILLCONFIG");
  // An array has no keys, so it counts as lacking all 17 instead of throwing.
  EXPECT_EQ(BuildRunRecord(Json::array(), rows).missing_keys.size(), 17u);
}

TEST(RunRecord, AFileOfTheSeventeenKeysLoadsAsBeforeAndTheLaterOnesAreRead) {
  const auto rows = MakeConfigVarList({{"A", "a"}});
  Json settings = Json::object();
  // Exactly the rows that are not optional_in_file, so the settings count as complete without the
  // 7 later ones.
  for (std::size_t i = 0; i < 17; ++i) settings[rows[i].key] = rows[i].default_value;
  const RunRecord old_file = BuildRunRecord(settings, rows);
  EXPECT_TRUE(old_file.missing_keys.empty());
  EXPECT_EQ(old_file.record->options.stopafterlaps, 0);
  EXPECT_EQ(old_file.record->options.webhookbody, kPlainWebhookBody);

  settings["_STOPAFTERLAPS"] = 20;
  settings["_STOPATTIME"] = "06:30";
  settings["_AFTERRUNACTION"] = 2;
  settings["_WEBHOOKURL"] = "https://example.com/hook";
  const RunRecord new_file = BuildRunRecord(settings, rows);
  EXPECT_EQ(new_file.record->options.stopafterlaps, 20);
  EXPECT_EQ(new_file.record->options.stopattime, "06:30");
  EXPECT_EQ(new_file.record->options.afterrunaction, 2);
  EXPECT_EQ(new_file.record->options.webhookurl, "https://example.com/hook");
}

TEST(AdbPort, KeepsTheKindItHadInTheFile) {
  const auto rows = MakeConfigVarList({});
  // As JSON, 5555 and "5555" are unequal, so the comparison fails if the port is turned from
  // number to text or back.
  for (const Json& port : {Json(5555), Json("5555")}) {
    const RunRecord built = BuildRunRecord(Json{{"_ADBPORT", port}}, rows);
    EXPECT_EQ(built.record->options.adbport, port);
  }
}
