#include "ui/main/FileHandover.h"

#include "base/UserPaths.h"

#include <QByteArray>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace plova {

namespace {

constexpr char kAnswer = 'K';
constexpr int kConnectMs = 1000;
constexpr int kAnswerMs = 5000;
// A sender that stops half-way must not hold a socket for ever.
constexpr int kReceiveMs = 5000;

// Only a process of the same user may hand over files (or answer them).
bool PeerIsSameUser(qintptr fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return len == sizeof cred && cred.uid == ::getuid();
}

QString SocketName(const std::filesystem::path& p) { return QFile::decodeName(QByteArray::fromStdString(p.string())); }

} // namespace

QByteArray EncodeHandover(const std::string& path) {
  const auto n = static_cast<uint32_t>(path.size());
  QByteArray block;
  block.reserve(static_cast<qsizetype>(4 + path.size()));
  for (int i = 0; i < 4; ++i) block.append(static_cast<char>((n >> (8 * i)) & 0xFF));
  block.append(path.data(), static_cast<qsizetype>(path.size()));
  return block;
}

THandoverBlock DecodeHandover(const QByteArray& block, std::string& path) {
  if (block.size() < 4) return THandoverBlock::Incomplete;
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<unsigned char>(block[i])) << (8 * i);
  if (n == 0 || n > kHandoverMaxPath) return THandoverBlock::Invalid;
  const qsizetype want = 4 + static_cast<qsizetype>(n);
  if (block.size() < want) return THandoverBlock::Incomplete;
  if (block.size() > want) return THandoverBlock::Invalid;
  path.assign(block.constData() + 4, n);
  return THandoverBlock::Complete;
}

std::filesystem::path HandoverSocketPath() { return RuntimeFolder() / "plova.socket"; }

bool HandFileToRunningInstance(const std::string& file, const std::filesystem::path& socket) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(file, ec);
  const std::string path = ec ? file : full.string();
  if (path.empty() || path.size() > kHandoverMaxPath) return false;
  QLocalSocket s;
  s.connectToServer(SocketName(socket));
  if (!s.waitForConnected(kConnectMs)) return false;
  if (!PeerIsSameUser(s.socketDescriptor())) return false;
  s.write(EncodeHandover(path));
  if (!s.waitForBytesWritten(kConnectMs)) return false;
  while (s.bytesAvailable() < 1)
    if (!s.waitForReadyRead(kAnswerMs)) return false;
  char answer = 0;
  return s.read(&answer, 1) == 1 && answer == kAnswer;
}

TFileHandoverServer::TFileHandoverServer(std::filesystem::path socket, QObject* parent)
    : QObject(parent), FSocket(std::move(socket)), FServer(new QLocalServer(this)) {
  // No access option: Qt would bind in a temporary folder and rename over
  // the path, replacing a live instance's socket. The runtime folder is
  // private (0700), which is the access control.
  connect(FServer, &QLocalServer::newConnection, this, &TFileHandoverServer::Accept);
}

TFileHandoverServer::~TFileHandoverServer() { FServer->close(); }

bool TFileHandoverServer::Listen() {
  try {
    EnsurePrivateFolder(FSocket.parent_path());
  } catch (const std::exception&) {
    return false;
  }
  const QString name = SocketName(FSocket);
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(FSocket, ec))) {
    // Either a live instance serves the socket, or a crashed run left it.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(kConnectMs)) return false;
    QLocalServer::removeServer(name);
  }
  return FServer->listen(name);
}

void TFileHandoverServer::Accept() {
  while (QLocalSocket* s = FServer->nextPendingConnection()) {
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    if (!PeerIsSameUser(s->socketDescriptor())) {
      s->abort();
      continue;
    }
    connect(s, &QLocalSocket::readyRead, this, [this, s] { Read(s); });
    QTimer::singleShot(kReceiveMs, s, [s] { s->abort(); });
    if (s->bytesAvailable() > 0) Read(s);
  }
}

void TFileHandoverServer::Read(QLocalSocket* s) {
  QByteArray block = s->property("plovaBlock").toByteArray();
  block += s->readAll();
  std::string path;
  switch (DecodeHandover(block, path)) {
  case THandoverBlock::Incomplete:
    s->setProperty("plovaBlock", block);
    return;
  case THandoverBlock::Invalid:
    s->abort();
    return;
  case THandoverBlock::Complete:
    break;
  }
  s->setProperty("plovaBlock", QVariant());
  s->write(&kAnswer, 1);
  s->flush();
  s->disconnectFromServer();
  // The file is opened after this handler returns: opening may show modal
  // messages, and the sender must not wait for them.
  QTimer::singleShot(0, this, [this, path] {
    try {
      if (OnFile) OnFile(path);
    } catch (...) {
      // A handed-over file that fails leaves the running instance as it was.
    }
  });
}

} // namespace plova
