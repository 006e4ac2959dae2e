#pragma once
// The game analytics service. The local implementation appends one JSON object per event to
// analytics.jsonl in the data folder (Application::dataPath(), taken at each write) and keeps the newest
// of the same records in memory for tests (a bounded tail, so a long session's memory stays flat; the
// whole record is the file). Every record holds "t" (game time, scaled seconds) and "kind", then the
// event's own fields:
//   progression       status ("start" | "complete" | "fail"), name
//   resource          flow ("source" | "sink"), currency, amount, item_type, item_id
//   design            event
//   ad                action, type, network, placement[, error]
//   custom_dimension  slot ("01"), value
//   impression        network, ad_unit, placement, format, revenue (from the ad mediation's reports)
//   end_session
// Events sent while the service is not initialised (before Initialize, or after EndSession) are
// dropped and counted; the first of each such stretch is logged (once, as information: without the
// player's consent this is what is meant to happen); nothing reaches the file then. Main thread; the calls
// are also safe from other threads.
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

enum class ProgressionStatus { Start, Complete, Fail };
enum class ResourceFlow { Source, Sink };
enum class AdAction { Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
enum class AdType { Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner };
enum class AdError { Undefined, Unknown, Offline, NoFill, InternalError, InvalidRequest, UnableToPrecache };

class Analytics {
public:
    // Starts a session with the keys of services.json ("analytics/gameKey", "analytics/secretKey").
    // A second call while initialised does nothing.
    static void Initialize();
    static bool IsInitialized();
    // Writes an end_session record and stops the service: later events are dropped until Initialize.
    static void EndSession();
    // Turns the ad mediation's impression-level revenue reports into impression records (once).
    static void SubscribeToAdImpressionRevenue();

    static void SetCustomDimension01(const std::string& value);
    static void NewProgressionEvent(ProgressionStatus status, const std::string& progression01);
    static void NewResourceEvent(ResourceFlow flow, const std::string& currency, float amount,
                                 const std::string& itemType, const std::string& itemId);
    static void NewDesignEvent(const std::string& eventName);
    static void NewAdEvent(AdAction action, AdType type, const std::string& network,
                           const std::string& placement);
    static void NewAdEvent(AdAction action, AdType type, const std::string& network,
                           const std::string& placement, AdError error);

    // The names written to the record.
    static const char* Name(ProgressionStatus s);
    static const char* Name(ResourceFlow f);
    static const char* Name(AdAction a);
    static const char* Name(AdType t);
    static const char* Name(AdError e);

    // The newest records written since start (or the last Reset), at most kKeptRecords, oldest first.
    static std::vector<nlohmann::ordered_json> Events();
    static constexpr std::size_t kKeptRecords = 1000;
    static int DroppedCount();
    // Uninitialises, forgets the records in memory and the drop count (tests, restarts). The file stays.
    static void Reset();
};

} // namespace engine
