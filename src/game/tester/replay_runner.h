#pragma once

#include "core/data/url.h"
#include "game/base.h"
#include "platform/engine/text/text.h"
#include "platform/engine/ui/controls/input_field.h"
#include "reactive/futures/future.h"
#include "reactive/log/log.h"
#include "records/replays/replay_parser.h"
#include "toolkit/prefs/pref_val.h"

namespace game {

/// Downloads a recorded match by its URL and plays it. Once one has been created, B returns to its scene from any
/// other, and R plays the last replay viewed again. Its status line says that a replay is loading, and why one could
/// not be played.
class ReplayRunner final : public SceneComponent {
public:
    Handle<Text> _clipboardText;
    Handle<InputField> _urlText;
    Handle<SceneNode> _viewButton, _viewFromClipboardButton;
    Handle<Text> _statusText;
    QEL_FIELDS(_clipboardText, _urlText, _viewButton, _viewFromClipboardButton, _statusText)

    using Loaded = Either<std::string, qel::replays::ReplayParser::Parsed>;

    /// The largest replay that is read; a longer body fails the download.
    static constexpr std::size_t maxReplayBytes = 64u << 20;
    /// Seconds that a download may take in all, a server that never answers included.
    static PrefVal<std::int32_t>& downloadTimeoutSeconds();

    /// Only http and https, redirects included, with the certificates checked.
    static Future<Loaded> downloadReplay(const Url& url, vrk::ILog& log);
    /// A replay file on this machine; the error on the left says why it cannot be read.
    static Loaded readReplayFile(const std::string& path);
    /// Downloads, parses and plays, showing the progress and any error on the status line.
    static void downloadAndLaunchReplay(const Url& url);
    /// What the command line names: an http or https address, or a file on this machine, as a path or a `file://` URL.
    static void launchFromCommandLine(const std::string& where);
    /// The status line's text.
    static std::string& status();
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
