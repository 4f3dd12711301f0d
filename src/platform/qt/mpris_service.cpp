/*
 * Puts the player on the D-Bus session bus under the MPRIS interfaces. MprisService holds the
 * published state and a bounded request queue. Its two adaptors are Qt children of it: they answer
 * property reads from that state and turn incoming calls into queued MediaRequests. Publish diffs
 * the new state against the old one and emits PropertiesChanged or Seeked, and the program drains
 * requests with TakeRequest. When registration fails, bus_name_ stays empty and announcing and
 * unregistering are skipped.
 */
#include "platform/qt/mpris_service.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QUrl>

namespace platform::qt {
namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kBusName = QStringLiteral("org.mpris.MediaPlayer2.vexa_radio");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

// A station's title is the station's to choose: control characters, which the bus may refuse
// or panels show as boxes, become spaces.
QString Shown(const std::string& text) {
    QString shown = QString::fromStdString(text);
    // For example "A\tB" becomes "A B"; characters above DEL, non-ASCII letters included, are
    // kept.
    for (QChar& character : shown)
        if (character.unicode() < 0x20 || character.unicode() == 0x7F) character = u' ';
    return shown;
}

// A file is named by its path; the bus wants every track's place as an address.
QString AddressOf(const std::string& place) {
    if (!place.empty() && place.front() == '/')
        return QUrl::fromLocalFile(QString::fromStdString(place)).toString(QUrl::FullyEncoded);
    return Shown(place);
}

QString StatusName(PlaybackStatus status) {
    switch (status) {
        case PlaybackStatus::kPlaying:
            return QStringLiteral("Playing");
        case PlaybackStatus::kPaused:
            return QStringLiteral("Paused");
        default:
            return QStringLiteral("Stopped");
    }
}

QString TrackPath(const NowPlaying& now) {
    // Track 7 gives "/org/vexa_radio/track/7"; SetPosition compares against this same path.
    return QStringLiteral("/org/vexa_radio/track/%1").arg(now.track);
}

QVariantMap MetadataOf(const NowPlaying& now) {
    QVariantMap metadata;
    // A stopped player publishes only the NoTrack id, so panels drop the title and the rest.
    if (now.status == PlaybackStatus::kStopped) {
        metadata.insert(QStringLiteral("mpris:trackid"),
                        QVariant::fromValue(QDBusObjectPath(kNoTrack)));
        return metadata;
    }
    metadata.insert(QStringLiteral("mpris:trackid"),
                    QVariant::fromValue(QDBusObjectPath(TrackPath(now))));
    metadata.insert(QStringLiteral("xesam:title"), Shown(now.title));
    if (!now.artist.empty())
        metadata.insert(QStringLiteral("xesam:artist"), QStringList{Shown(now.artist)});
    if (!now.album.empty()) metadata.insert(QStringLiteral("xesam:album"), Shown(now.album));
    if (!now.url.empty()) metadata.insert(QStringLiteral("xesam:url"), AddressOf(now.url));
    // A length is offered only for what can be sought in.
    if (now.can_seek)
        metadata.insert(QStringLiteral("mpris:length"), static_cast<qlonglong>(now.length_us));
    return metadata;
}

}  // namespace

MprisService::MprisService() {
    // Both adaptors exist before registerObject, which exports the adaptors of the object it is
    // given.
    new MprisRoot(this);
    new MprisPlayer(this);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // With no bus, or when the object cannot be registered, the service stays off the bus with an
    // empty bus_name_.
    if (!bus.isConnected() || !bus.registerObject(kObjectPath, this)) return;
    // A second player running takes a name of its own, as the interfaces allow.
    const QString instance =
        kBusName + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
    // The shared name is tried first; with pid 4242 the fallback is
    // "org.mpris.MediaPlayer2.vexa_radio.instance4242".
    for (const QString& name : {kBusName, instance}) {
        if (bus.registerService(name)) {
            bus_name_ = name;
            return;
        }
    }
    // Neither name was free, so the object registered above is withdrawn.
    bus.unregisterObject(kObjectPath);
}

MprisService::~MprisService() {
    if (bus_name_.isEmpty()) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(bus_name_);
    bus.unregisterObject(kObjectPath);
}

void MprisService::Publish(const NowPlaying& now) {
    // The old state is kept so that AnnounceChanges can tell what differs.
    const NowPlaying before = now_;
    now_ = now;
    AnnounceChanges(before);
}

bool MprisService::TakeRequest(MediaRequest& request) {
    if (requests_.empty()) return false;
    request = requests_.front();
    requests_.pop_front();
    return true;
}

void MprisService::Ask(MediaRequest request) {
    // With 64 waiting, newer requests are dropped and the older ones kept.
    if (requests_.size() < kMostWaiting) requests_.push_back(request);
}

// Clients watch these signals instead of asking again and again.
void MprisService::AnnounceChanges(const NowPlaying& before) {
    if (bus_name_.isEmpty()) return;
    QVariantMap changed;
    if (before.status != now_.status)
        changed.insert(QStringLiteral("PlaybackStatus"), StatusName(now_.status));
    if (before.volume != now_.volume) changed.insert(QStringLiteral("Volume"), now_.volume);
    if (before.can_seek != now_.can_seek) changed.insert(QStringLiteral("CanSeek"), now_.can_seek);
    // Building the map for both states catches any metadata change, stopping and starting
    // included, in one comparison.
    const QVariantMap metadata = MetadataOf(now_);
    if (metadata != MetadataOf(before)) changed.insert(QStringLiteral("Metadata"), metadata);
    // Position never goes into PropertiesChanged; a jump is told through Seeked whenever the seeks
    // count differs, carrying the new position.
    if (before.seeks != now_.seeks) {
        QDBusMessage seeked =
            QDBusMessage::createSignal(kObjectPath, kPlayerInterface, QStringLiteral("Seeked"));
        seeked << static_cast<qlonglong>(now_.position_us);
        QDBusConnection::sessionBus().send(seeked);
    }
    if (changed.isEmpty()) return;
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The arguments are the interface, the changed properties and an empty list of invalidated
    // ones.
    signal << kPlayerInterface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

MprisRoot::MprisRoot(MprisService* service) : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisRoot::Identity() const { return QStringLiteral("Vexa Radio"); }
QString MprisRoot::DesktopEntry() const { return QStringLiteral("vexa-radio"); }
// Raise and Quit only queue a request; the program acts once it takes it.
void MprisRoot::Raise() { service_->Ask({MediaVerb::kRaise}); }
void MprisRoot::Quit() { service_->Ask({MediaVerb::kQuit}); }

MprisPlayer::MprisPlayer(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QString MprisPlayer::Status() const { return StatusName(service_->Now().status); }
QVariantMap MprisPlayer::Metadata() const { return MetadataOf(service_->Now()); }
double MprisPlayer::Volume() const { return service_->Now().volume; }
// The volume is only asked for; reads keep giving the published volume until the program publishes
// a new one.
void MprisPlayer::SetVolume(double volume) { service_->Ask({MediaVerb::kVolume, volume}); }
void MprisPlayer::Next() { service_->Ask({MediaVerb::kNext}); }
void MprisPlayer::Previous() { service_->Ask({MediaVerb::kPrevious}); }
void MprisPlayer::Pause() { service_->Ask({MediaVerb::kPause}); }
void MprisPlayer::PlayPause() { service_->Ask({MediaVerb::kPlayPause}); }
void MprisPlayer::Stop() { service_->Ask({MediaVerb::kStop}); }
void MprisPlayer::Play() { service_->Ask({MediaVerb::kPlay}); }
qlonglong MprisPlayer::Position() const { return service_->Now().position_us; }
bool MprisPlayer::CanSeek() const { return service_->Now().can_seek; }

void MprisPlayer::Seek(qlonglong Offset) {
    // The offset is passed on as given, relative to the current place; without seeking the call is
    // dropped.
    if (service_->Now().can_seek) service_->Ask({MediaVerb::kSeek, 0.0, Offset});
}

// A request for another track than the one playing, or for a place outside it, is ignored, as
// the interface asks.
void MprisPlayer::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) {
    // With length_us 180000000, a Position of 200000000 or -1, or another track's id, queues
    // nothing.
    const NowPlaying& now = service_->Now();
    if (!now.can_seek || TrackId.path() != TrackPath(now) || Position < 0 ||
        Position > now.length_us)
        return;
    service_->Ask({MediaVerb::kSetPosition, 0.0, Position});
}
void MprisPlayer::OpenUri(const QString& Uri) { Q_UNUSED(Uri); }

}  // namespace platform::qt
