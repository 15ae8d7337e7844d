#pragma once
// Skill groups, ALL_SKILLS and SPELLSEKILL_TABLE.
