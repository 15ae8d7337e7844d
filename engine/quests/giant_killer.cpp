// "gaintKiller": the giant of the fortress floor "fortressb7f", fought when it
// is at its spot, with a rest at the Inn every so many laps.
#include "common/log.h"
#include "common/template_literal.h"
#include "engine/game_points.h"
#include "engine/quests/routines.h"
#include "engine/quests/shared_sequences.h"

namespace tarnell::engine {
using namespace tarnell::common;

namespace {

std::vector<EotStep> ToTheGiantsFloor() {
  return {{true, "impregnableFortress"_tpl, {"EdgeOfTown"_tpl, kCorner}, 1},
          {true, "fortressb7f"_tpl, kCorner, 1}};
}

// The candelabra stands where the giant would; seen in any of three looks a
// second apart, the giant is not there.
bool GiantIsThere(QuestSteps& q) {
  int seen = 0;
  for (int look = 0; look < 3; ++look) {
    if (q.Sees(q.Capture(), {"gaint_candelabra_1"_tpl, "gaint_candelabra_2"_tpl})) ++seen;
    q.Wait(1);
  }
  return seen == 0;
}

bool RestDue(const FarmConfig& s) { return (s.run.counterdung - 1) % (s.options.restintervel + 1) == 0; }

}  // namespace

void GiantKiller(QuestSteps& q) {
  q.RunLaps([&] {
    QuestLapSummary(q, "巨人");
    q.quest().eot = ToTheGiantsFloor();
    q.Block({[&] { q.run().StateEoT(); }});
    q.Block({[&] {
               q.Explore({Target("position", "左上", {560, 928})});
             },
             [&] { q.Find("dungFlag"_tpl, kBack, 1); }});
    if (!GiantIsThere(q)) {
      LOG_INFO("没发现巨人.");
      q.Block({[&] { ReturnToFortress(q); }});
      return;
    }
    LOG_INFO("发现了巨人.");
    q.Block({[&] {
               q.Explore({Target("position", "左上", {560, 982}, true)});
             },
             [&] { q.Find("dungFlag"_tpl, kBack, 1); }, [&] { ReturnToFortress(q); }});
    if (RestDue(q.setting())) q.Block({[&] { q.run().StateInn(); }});
  });
}

}  // namespace tarnell::engine
