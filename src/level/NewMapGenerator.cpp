/*
 * Builds a level at start-up. Start looks up the wheel and picks a round table, then
 * ChangeMapAfterRemoteData rebuilds the ring and chooses between a hand-made template, loadMap and
 * updateMap. Both routines lay pieces through SpawnPiece, which puts each one at a shared running
 * end (currentLevelDistance, currentYPos, currentHumans) and moves that end on; SpawnFinish builds
 * wherever the end has come to. The order of the calls therefore decides the geometry, and the end
 * must be reset before a round is laid.
 */
#include "level/NewMapGenerator.h"

// Sections: set-up and source choice; ring rebuild; placing pieces and the finish; the two building
// routines; buildings; hash tokens.

#include <cctype>
#include <charconv>
#include <fstream>

#include "abtest/ABManager.h"
#include "game/MainController.h"
#include "game/SettingsKeys.h"
#include "level/FloorConfig.h"
#include "level/LevelController.h"
#include "level/TrackStreamer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wiring.h"
#include "platform/storage/Settings.h"
#include "wheel/CircleStack.h"
#include "wheel/CirlceMover.h"

using namespace engine;

namespace {

// A signed decimal number with optional surrounding white space, as a whole 32-bit int.
bool ParseInt(std::string_view s, int& out) {
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    // from_chars takes a minus but no plus, so a plus is removed by hand; the check after it keeps
    // "+-5" from being read as -5.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return false;
    }
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be used up: "3x" fails on the pointer, and a number too big for an int
    // fails on the error code.
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The number at the end of a token ("ft2" gives 2), with a sign right before its digits.
bool ParseTrailingInt(std::string_view token, int& out) {
    std::size_t b = token.size();
    while (b > 0 && std::isdigit(static_cast<unsigned char>(token[b - 1])))
        --b;
    if (b == token.size()) return false;
    // A minus directly before the digits belongs to the number, so "ft-2" gives -2, which the
    // range check in SpawnNumberFloor then refuses.
    if (b > 0 && token[b - 1] == '-') --b;
    return ParseInt(token.substr(b), out);
}

} // namespace

NewMapGenerator::NewMapGenerator() {
    RegisterRoutine("updateMap", [this] { return updateMap(); });
}

// ---- set-up and source choice ----

void NewMapGenerator::ListWiring(Wiring& w) const {
    w.Need("finishPrefab", finishPrefab);
    w.Need("topFinish", topFinish);
    w.Need("humanPrefab", humanPrefab);
    w.Need("floorParent", floorParent);
}

void NewMapGenerator::Start() {
    current = 0;
    Time::SetTargetFps(60);
    // Found before anything is built, because SpawnPiece and SpawnBuilding hand the wheel on as
    // they place things.
    if (auto* mover = SceneObject::FindFirst<CirlceMover>()) wheel_ = &mover->object();

    int index = 0;
    if (ABManager::Instance) {
        if (auto variant = ABManager::Instance->GetCurrentABVariant(kTestName)) index = variant->variantValue;
    }
    if (index < 0 || index >= static_cast<int>(mainTextAssets.size())) {
        // No warning when there are no tables at all and the index is 0: that is a plain set-up
        // without round tables, and the level is generated.
        if (!mainTextAssets.empty() || index != 0)
            WarnOnce("variant value " + std::to_string(index) + " of " + kTestName +
                     " has no round table; table 0 is used");
        index = 0;
    }
    ChangeMapAfterRemoteData(index);
    if (txtVersionNumber) txtVersionNumber->text = "Version " + std::to_string(index);
}

// Without a table for the index the parsed table is emptied, so no row is found further down and
// the level falls through to the generator. An entry of lvlSetting that is not set falls through
// in the same way.
void NewMapGenerator::ChangeMapAfterRemoteData(int index) {
    if (index >= 0 && index < static_cast<int>(mainTextAssets.size()))
        mainTextDeserialized = CsvReader::Parse(mainTextAssets[index]);
    else
        mainTextDeserialized.clear();

    currentHumans = 0;
    GenerateCharacters();
    // Before any piece: the pieces' checks run from it, where their own would have run.
    TrackStreamer::Ensure(&object());
    // loadMap does not reset the running end itself and starts from these values; updateMap sets
    // them again because it can run several times.
    currentLevelDistance = -10;
    currentYPos = 0;

    int level = Settings::GetInt(keys::kLevel, 0);
    if (level < 0) {
        WarnOnce("level counter " + std::to_string(level) + " is negative; level 0 is built");
        level = 0;
    }
    if (level < static_cast<int>(lvlSetting.levels.size()) && lvlSetting.levels[level]) {
        SceneObject* copy = Spawn(lvlSetting.levels[level], nullptr, Vec3(0));
        auto* lc = copy ? copy->GetComponent<LevelController>() : nullptr;
        if (lc) {
            targetLevelDistance = static_cast<float>(lc->myLength);
        } else {
            WarnOnce("hand-made level " + std::to_string(level) + " has no LevelController");
            targetLevelDistance = kRoundLength;
        }
    } else {
        targetLevelDistance = kRoundLength;
        const bool hasRow = level < static_cast<int>(mainTextDeserialized.size());
        if (hasRow && !isDebug && !mainTextDeserialized[level].empty()) {
            StartRoutine(loadMap(mainTextDeserialized[level][0]));
        } else {
            if (hasRow && !isDebug)
                WarnOnce("round table row " + std::to_string(level) + " is empty; the level is generated");
            StartRoutine(updateMap());
        }
    }
    // Comes after the choice of source, since the rows of buildings run up to the
    // targetLevelDistance set there.
    SpawnBuildings();
}

// ---- ring rebuild ----

void NewMapGenerator::GenerateCharacters() {
    if (!crclStack) crclStack = SceneObject::FindFirst<CircleStack>();
    if (!crclStack) {
        WarnOnce("no ring in the scene; no members created");
        return;
    }
    CircleStack& ring = *crclStack;
    // The old members are destroyed and the list emptied before new ones are added, so the radius
    // is worked out from the new members alone.
    for (auto& member : ring.myParticles)
        if (member) SceneObject::Destroy(*member);
    ring.myParticles.clear();

    // Read as the upgrade panel reads it: a level outside 0..5 counts as missing (0).
    const int units = MainController::StoredUpgradeLevel(keys::kUpUnitsLevel);
    const Vec3 at = ring.transform().position();
    for (int i = 0; i < 1 + units; ++i) {
        SceneObject* member = Spawn(humanPrefab, nullptr, at);
        if (!member) break;
        ring.AddMeOnCircle(*member);
    }
    ring.CalculateRadius();
}

void NewMapGenerator::ChangeRoundsVariants(int number) {
    Settings::SetInt(keys::kRoundsVariantKey, number);
    SceneManager::LoadScene(0);
}

// Scales the chances to add up to 1, as the draw in ChooseByDraw expects: 1, 1 and 2 become 0.25,
// 0.25 and 0.5. A list whose sum is zero or less is left as it is, which also avoids a division by
// zero.
void NewMapGenerator::OnValidate() {
    if (!isBalanced) return;
    for (auto* list : {&floorCollection, &troubleCollection}) {
        float sum = 0;
        for (auto& e : *list)
            sum += e.chance;
        if (sum <= 0) continue;
        for (auto& e : *list)
            e.chance /= sum;
    }
}

// ---- placing pieces and the finish ----

Transform* NewMapGenerator::TrackParent() const {
    // floorParent must be set; it is used here without a check.
    return &floorParent->transform;
}

bool NewMapGenerator::SpawnNumberFloor(int number, const std::vector<floorPrefab>& list,
                                       const char* listName) {
    // An entry without a template counts as missing, just like a number outside the list. Nothing
    // is placed then, and the running end stays where it was.
    if (number < 0 || number >= static_cast<int>(list.size()) || !list[number].floor) {
        WarnOnce(std::string("no ") + listName + " piece " + std::to_string(number) + "; token skipped");
        return false;
    }
    return SpawnPiece(list[number].floor, std::string(listName) + " piece " + std::to_string(number));
}

bool NewMapGenerator::SpawnPiece(const TemplateRef& floor, const std::string& what) {
    // Spawned at the origin first, because the length needed for its position is read from the
    // copy's own FloorConfig.
    SceneObject* piece = Spawn(floor, TrackParent(), Vec3(0));
    if (!piece) return false;
    auto* config = piece->GetComponent<FloorConfig>();
    if (!config) {
        WarnOnce(what + " has no FloorConfig");
        SceneObject::Destroy(*piece);
        return false;
    }
    // The piece is centred on its stretch of track: with the end at -10 and a length of 20 it
    // stands at z = 0 and the end moves to 10. Its own height is added only afterwards, so it
    // raises the pieces that follow, not itself.
    piece->transform.SetPosition(
        Vec3(0, currentYPos, static_cast<float>(currentLevelDistance + config->myLength / 2)));
    // TrackStreamer measures a piece's distance through this field; a piece without it is neither
    // put to sleep, woken nor removed.
    if (wheel_) config->circleTransform = wheel_;
    currentLevelDistance += config->myLength;
    currentYPos += static_cast<float>(config->myHeight);
    currentHumans += config->humans;
    return true;
}

// With chances 0.5, 0.3 and 0.2, d = 60000 gives f = 0.6; the sum is 0.5 at entry 0 and 0.8 at
// entry 1, so entry 1 is chosen. With 0.5, 0.3 and 0, d = 90000 is never reached, and the walk
// back from the end skips the zero and also gives entry 1.
int NewMapGenerator::ChooseByDraw(const std::vector<floorPrefab>& list, int d, bool* fellShort) {
    const float f = static_cast<float>(d) / 100000.0f;
    float sum = 0;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        sum += list[i].chance;
        if (sum >= f) {
            if (fellShort) *fellShort = false;
            return i;
        }
    }
    if (fellShort) *fellShort = true;
    // The chances add up to less than the draw: the last entry that has a chance.
    int chosen = static_cast<int>(list.size()) - 1;
    while (chosen > 0 && list[chosen].chance <= 0)
        --chosen;
    return chosen;
}

bool NewMapGenerator::SpawnNewFloor(const std::vector<floorPrefab>& list, const std::string& word,
                                    int* drawn) {
    // Leaves `drawn` untouched, so a caller that set it to -1 can tell an empty list from a piece
    // that was drawn but could not be placed.
    if (list.empty()) return false;
    bool fellShort = false;
    const int chosen = ChooseByDraw(list, Random::Range(0, 100000), &fellShort);
    if (drawn) *drawn = chosen;
    if (fellShort) WarnOnce("the '" + word + "' chances add up to less than the draw");
    // Recorded before placing, so a piece that fails to spawn still leaves its token in the hash.
    // The trailing space separates it from the next token.
    keyHash += word + std::to_string(chosen) + " ";
    return SpawnNumberFloor(chosen, list, word == "f" ? "floor" : "trouble");
}

// The finish area, when set, goes through SpawnPiece and so moves the end on before the staircase
// is placed. The staircase is raised by half its scale: with h = 10 at height 0 and distance 500
// it stands at y = 5, z = 500, and the top piece at y = 8.9, z = 505. Without a staircase the top
// piece is left out too.
void NewMapGenerator::SpawnFinish() {
    if (finishArea) SpawnPiece(finishArea, "the finish area");
    SceneObject* finish = Spawn(finishPrefab, TrackParent(), Vec3(0));
    if (!finish) return;
    const float h = finish->transform.localScale().y;
    finish->transform.SetPosition(Vec3(0, currentYPos + h / 2, static_cast<float>(currentLevelDistance)));
    Spawn(topFinish, TrackParent(),
          Vec3(0, currentYPos + h - 1.5f + 0.4f, static_cast<float>(currentLevelDistance + 5)));
}

void NewMapGenerator::SpawnToken(const std::string& token) {
    // An 'f' anywhere in the token wins over a 't', so "ft2" counts as a floor.
    const bool isFloor = token.find('f') != std::string::npos;
    const bool isTrouble = !isFloor && token.find('t') != std::string::npos;
    if (!isFloor && !isTrouble) {
        WarnOnce("round token '" + token + "' is neither a floor nor a trouble; skipped");
        return;
    }
    int n = 0;
    // The plain form is one letter and a number. For "ft2" the rest is "t2", which does not parse,
    // so the digits at the end are used and the reading is logged; "f3x" ends in no digit and is
    // skipped.
    if (!ParseInt(std::string_view(token).substr(1), n)) {
        if (!ParseTrailingInt(token, n)) {
            WarnOnce("round token '" + token + "' has no number; skipped");
            return;
        }
        WarnOnce("round token '" + token + "' read as " + (isFloor ? "f" : "t") + std::to_string(n));
    }
    if (isFloor)
        SpawnNumberFloor(n, floorCollection, "floor");
    else
        SpawnNumberFloor(n, troubleCollection, "trouble");
}

// ---- the two building routines ----

Routine NewMapGenerator::loadMap(std::string hash) {
    // targetLevelDistance plays no part in this routine: the track is as long as the row's pieces
    // make it.
    SpawnNumberFloor(0, floorCollection, "floor");
    SpawnNumberFloor(0, floorCollection, "floor");
    std::vector<std::string> tokens = SeparateHash(hash);
    if (static_cast<int>(tokens.size()) > kMaxRowPieces) {
        LogError("round row has " + std::to_string(tokens.size()) + " pieces; only the first " +
                 std::to_string(kMaxRowPieces) + " are laid");
        tokens.resize(kMaxRowPieces);
    }
    for (const std::string& token : tokens)
        SpawnToken(token);
    SpawnFinish();
    // Nothing follows this wait, but it is the only co_ keyword in the body and so what makes the
    // function a coroutine.
    co_await WaitSeconds(1.0);
}

// Lays pieces without pausing until the target is reached, waits, and looks again; a pass that
// places nothing ends the loop and the finish follows. Each round starts from a cleared hash and a
// reset end.
Routine NewMapGenerator::updateMap() {
    keyHash.clear();
    currentLevelDistance = -10;
    currentYPos = 0;
    currentHumans = 0;
    SpawnNumberFloor(0, floorCollection, "floor");
    SpawnNumberFloor(0, floorCollection, "floor");

    // A piece that adds no length is placed and recorded like any other, and the draws go on; the
    // round gives up only when every piece that can be drawn has been seen to add none (or after a
    // long run of draws that added nothing, for pieces that lengthen but are almost never drawn).
    std::set<std::pair<bool, int>> flat; // (floor list, entry) seen to add no length
    // Entry 0 counts even with a chance of 0, because a draw of exactly 0 picks it. An empty list
    // counts as flat, so the generator turns to the other list.
    auto allFlat = [&](bool floors) {
        const auto& list = floors ? floorCollection : troubleCollection;
        for (int i = 0; i < static_cast<int>(list.size()); ++i)
            if ((i == 0 || list[i].chance > 0) && !flat.count({floors, i})) return false;
        return true;
    };
    int drawsWithoutLength = 0;
    bool stuck = false;
    for (;;) {
        bool placed = false;
        while (!stuck && targetLevelDistance > static_cast<float>(currentLevelDistance)) {
            const int before = currentLevelDistance;
            // Chosen anew for each piece: the `humans` of the piece just laid have already changed
            // the balance.
            bool floors = currentHumans < kPeopleThreshold;
            if (allFlat(floors)) floors = !floors;
            int chosen = -1;
            bool ok =
                SpawnNewFloor(floors ? floorCollection : troubleCollection, floors ? "f" : "t", &chosen);
            // An unusable list: draw from the other one rather than leave the track short.
            if (!ok && chosen < 0) {
                floors = !floors;
                ok = SpawnNewFloor(floors ? floorCollection : troubleCollection, floors ? "f" : "t", &chosen);
            }
            if (currentLevelDistance > before) {
                drawsWithoutLength = 0;
                placed = true;
                continue;
            }
            // A drawn piece that could not be placed is noted as flat too, since it did not
            // lengthen the track either.
            if (chosen >= 0) flat.insert({floors, chosen});
            if (chosen < 0 || (allFlat(true) && allFlat(false)) ||
                ++drawsWithoutLength >= kMaxDrawsWithoutLength) {
                LogError("round generator: the piece lists do not lengthen the track; finish placed at " +
                         std::to_string(currentLevelDistance));
                // Ends the outer loop as well: after at most one more wait the inner loop is not
                // entered, and the finish is still placed.
                stuck = true;
                break;
            }
            placed = true;
        }
        if (!placed) break;
        co_await WaitSeconds(0.25);
    }

    SpawnFinish();
    for (const std::string& token : SeparateHash(keyHash))
        Log(token);
    if (isDebug) {
        std::ofstream out("rounds.txt", std::ios::app | std::ios::binary);
        out << keyHash << '\n';
        if (!out) LogError("cannot append to rounds.txt");
    }
    Log("SpawnFinish");

    current += 1;
    // With counts = 3 the first two rounds clear the track and start the routine again, and the
    // third returns here with its track in place. The check applies whether or not isDebug is set.
    if (current >= counts) co_return;
    // Held in a local vector, so the loop does not walk the parent's own list while its children
    // are destroyed.
    std::vector<Transform*> children = floorParent->transform.children();
    for (Transform* child : children)
        SceneObject::Destroy(child->object());
    StartRoutine(updateMap());
}

// ---- buildings ----

void NewMapGenerator::SpawnBuildings() {
    if (!buildingPrefab) return;
    // Rows are 20 to 34 apart, so a target of 500 gives between 15 and 25 rows of four.
    for (int s = 0; static_cast<float>(s) < targetLevelDistance; s += Random::Range(20, 35)) {
        // Right near, left near, right far, left far; each draws its x (near ones), height and z.
        SpawnBuilding(Vec3(static_cast<float>(Random::Range(11, 15)), 0, static_cast<float>(s)));
        SpawnBuilding(Vec3(static_cast<float>(Random::Range(-14, -10)), 0, static_cast<float>(s)));
        SpawnBuilding(Vec3(25, 0, static_cast<float>(s)));
        SpawnBuilding(Vec3(-25, 0, static_cast<float>(s)));
    }
}

// `base` holds x and the row's z; the height and the z offset are drawn here, in that order.
void NewMapGenerator::SpawnBuilding(const Vec3& base) {
    // Drawn in separate statements, because C++ does not fix the order in which the arguments of
    // one call are evaluated.
    const int r = Random::Range(-3, 6);
    const int q = Random::Range(-5, 5);
    SceneObject* building =
        Spawn(buildingPrefab, buildingsParent ? &buildingsParent->transform : nullptr, Vec3(0));
    if (!building) return;
    const float b = building->transform.localScale().y;
    // For a model one unit high and centred on its origin, the b / 2 cancels the building's own
    // height: the roof lies at currentYPos + r - 10, which is 13 to 5 below currentYPos however
    // tall the building is.
    building->transform.SetPosition(
        Vec3(base.x, currentYPos - b / 2 + static_cast<float>(r) - 10, base.z + static_cast<float>(q)));
    // Must follow SetPosition: the streamer files the building by the z it has at this moment.
    TrackStreamer::Ensure(&object()).AddScenery(*building, wheel_.get());
}

// ---- hash tokens ----

std::vector<std::string> NewMapGenerator::SeparateHash(const std::string& hash) {
    std::vector<std::string> tokens;
    std::size_t i = 0;
    // "f3  t1 " gives "f3" and "t1": the second space yields an empty stretch that is dropped, and
    // the last one moves i to the end. The generator's own hash ends in such a space.
    while (i < hash.size()) {
        const std::size_t j = hash.find(' ', i);
        const std::size_t end = j == std::string::npos ? hash.size() : j;
        if (end > i) tokens.push_back(hash.substr(i, end - i));
        i = end + 1;
    }
    return tokens;
}

void NewMapGenerator::WarnOnce(const std::string& message) {
    // The full text is the key, so the same fault with another number in it is logged again.
    if (warned_.insert(message).second) LogWarning(message);
}
