#pragma once

#include "core/data/url.h"
#include "game/base.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/controls/input_field.h"
#include "reactive/futures/future.h"
#include "reactive/log/log.h"
#include "records/replays/replay_parser.h"

namespace game {

/// Downloads a recorded match by its URL and plays it. Once one has been created, B returns to its scene from any
/// other, and R plays the last replay viewed again.
class ReplayRunner final : public SceneComponent {
public:
    Handle<Text> _clipboardText;
    Handle<InputField> _urlText;
    Handle<SceneNode> _viewButton, _viewFromClipboardButton;
    QEL_FIELDS(_clipboardText, _urlText, _viewButton, _viewFromClipboardButton)

    /// The largest replay that is downloaded; a longer body fails the download.
    static constexpr std::size_t maxReplayBytes = 64u << 20;

    /// Only http and https, redirects included, with the certificates checked.
    static Future<Either<std::string, qel::replays::ReplayParser::Parsed>> downloadReplay(const Url& url,
                                                                                          vrk::ILog& log);
    /// Downloads, parses and plays; the outcome is only logged.
    static void downloadAndLaunchReplay(const Url& url);
    /// The last URL viewed through a button.
    static Option<Url>& lastUrl();

    /// Whether the scheme of `url` is one that a replay may be fetched by.
    static bool isAllowedScheme(std::string_view url);

protected:
    void awake() override;

private:
    void update() override;
    void view(const std::string& text) const;
};

} // namespace game
