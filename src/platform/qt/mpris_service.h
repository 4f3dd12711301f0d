#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <deque>

#include "platform/desktop_media.h"

namespace platform::qt {

// The player on the session bus as desktops expect a media player to be (the MPRIS interfaces):
// what plays for their panels, and their media keys' and scripts' requests, which wait in a
// queue until the program takes them. Without a session bus it is silent.
class MprisService final : public QObject, public DesktopMedia {
    Q_OBJECT

 public:
    MprisService();
    ~MprisService() override;

    void Publish(const NowPlaying& now) override;
    bool TakeRequest(MediaRequest& request) override;

    // The name the player owns on the bus; empty when it is not on one.
    const QString& BusName() const { return bus_name_; }
    // For the bus's interfaces.
    void Ask(MediaRequest request);
    const NowPlaying& Now() const { return now_; }

 private:
    void AnnounceChanges(const NowPlaying& before);

    // A client that calls faster than the program takes calls loses the surplus, not memory.
    static constexpr std::size_t kMostWaiting = 64;
    std::deque<MediaRequest> requests_;
    NowPlaying now_;
    QString bus_name_;
};

// org.mpris.MediaPlayer2: the player as an application.
class MprisRoot final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

 public:
    explicit MprisRoot(MprisService* service);
    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const;
    QString DesktopEntry() const;
    QStringList SupportedUriSchemes() const { return {}; }
    QStringList SupportedMimeTypes() const { return {}; }

 public slots:
    void Raise();
    void Quit();

 private:
    MprisService* service_;
};

// org.mpris.MediaPlayer2.Player: what plays, and the transport.
class MprisPlayer final : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ Status)
    Q_PROPERTY(double Rate READ Rate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ Yes)
    Q_PROPERTY(bool CanGoPrevious READ Yes)
    Q_PROPERTY(bool CanPlay READ Yes)
    Q_PROPERTY(bool CanPause READ Yes)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ Yes)

 public:
    explicit MprisPlayer(MprisService* service);
    QString Status() const;
    double Rate() const { return 1.0; }
    QVariantMap Metadata() const;
    double Volume() const;
    void SetVolume(double volume);
    qlonglong Position() const;
    bool CanSeek() const;
    bool Yes() const { return true; }

 public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    // A station is moved in within what its time shift keeps; a file is not. The player opens
    // only what its own lists hold. The parameters are named for the bus's introspection.
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    void OpenUri(const QString& Uri);

 signals:
    void Seeked(qlonglong position);

 private:
    MprisService* service_;
};

}  // namespace platform::qt
