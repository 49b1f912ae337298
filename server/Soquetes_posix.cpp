/*
 * Implements the socket and poller interface on Linux, with non-blocking close-on-exec
 * descriptors, epoll for readiness and an eventfd for wake-ups. Reads and writes retry on EINTR,
 * return kEspera for EAGAIN and kFalha for any other error. Each Poller owns one epoll instance
 * and one eventfd registered under kAcordar; acorda writes the eventfd at most once until espera
 * drains it. The descriptor budget comes from RLIMIT_NOFILE and the entries of /proc/self/fd.
 */
#include "Soquetes.h"

#include <QDir>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Soquetes {

namespace {

QString TextoErro(int erro) { return QString::fromLocal8Bit(std::strerror(erro)); }

// Converts Qt's host-order address and port to network order; false for anything neither IPv4 nor
// IPv6, such as a null address, which Escuta reports as invalid.
bool Endereco(const QHostAddress &endereco, quint16 porta, sockaddr_storage *destino, socklen_t *tamanho)
{
    // Zeroing leaves the unused fields zero, for example IPv6 flow info and scope id.
    std::memset(destino, 0, sizeof *destino);
    if (endereco.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *v4 = reinterpret_cast<sockaddr_in *>(destino);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(porta);
        v4->sin_addr.s_addr = htonl(endereco.toIPv4Address());
        *tamanho = sizeof *v4;
        return true;
    }
    if (endereco.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *v6 = reinterpret_cast<sockaddr_in6 *>(destino);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(porta);
        // Qt's IPv6 address is already the 16 bytes in network order, copied as they are.
        const Q_IPV6ADDR bytes = endereco.toIPv6Address();
        std::memcpy(&v6->sin6_addr, &bytes, sizeof bytes);
        *tamanho = sizeof *v6;
        return true;
    }
    return false;
}

} // namespace

int Escuta(const QHostAddress &endereco, quint16 porta, QString *erro)
{
    sockaddr_storage local;
    socklen_t tamanho = 0;
    if (!Endereco(endereco, porta, &local, &tamanho)) {
        *erro = QStringLiteral("endereço inválido");
        return -1;
    }
    // Non-blocking, so Aceita returns at once when nothing is pending.
    const int d = ::socket(local.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (d < 0) {
        *erro = TextoErro(errno);
        return -1;
    }
    const int sim = 1;
    ::setsockopt(d, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    // The kernel may cap the backlog of 1024 below that.
    if (::bind(d, reinterpret_cast<sockaddr *>(&local), tamanho) != 0 || ::listen(d, 1024) != 0) {
        *erro = TextoErro(errno);
        ::close(d);
        return -1;
    }
    return d;
}

quint16 PortaLocal(int descritor)
{
    sockaddr_storage local;
    socklen_t tamanho = sizeof local;
    // 0 when the descriptor cannot be queried.
    if (::getsockname(descritor, reinterpret_cast<sockaddr *>(&local), &tamanho) != 0)
        return 0;
    return local.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&local)->sin6_port)
                                       : ntohs(reinterpret_cast<sockaddr_in *>(&local)->sin_port);
}

Conexao Aceita(int escuta)
{
    Conexao conexao;
    sockaddr_storage origem;
    socklen_t tamanho = sizeof origem;
    // accept4 sets the flags in the same call as the accept, with no window in which the new
    // descriptor lacks them.
    const int d = ::accept4(escuta, reinterpret_cast<sockaddr *>(&origem), &tamanho, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (d < 0) {
        // Nothing pending, or a connection that was reset before it was taken, is no failure.
        conexao.falhou = errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED;
        if (conexao.falhou)
            conexao.erro = TextoErro(errno);
        return conexao;
    }
    conexao.descritor = d;
    conexao.origem.setAddress(reinterpret_cast<sockaddr *>(&origem));
    conexao.porta = origem.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&origem)->sin6_port)
                                                 : ntohs(reinterpret_cast<sockaddr_in *>(&origem)->sin_port);
    const int sim = 1;
    ::setsockopt(d, IPPROTO_TCP, TCP_NODELAY, &sim, sizeof sim);
    return conexao;
}

qsizetype Le(int descritor, char *destino, qsizetype tamanho)
{
    for (;;) {
        // 0 is the peer's orderly shutdown, passed on as the header defines.
        const ssize_t n = ::recv(descritor, destino, size_t(tamanho), 0);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? kEspera : kFalha;
    }
}

qsizetype Escreve(int descritor, const char *origem, qsizetype tamanho)
{
    for (;;) {
        // A write to a closed peer returns EPIPE, which becomes kFalha, instead of raising
        // SIGPIPE.
        const ssize_t n = ::send(descritor, origem, size_t(tamanho), MSG_NOSIGNAL);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? kEspera : kFalha;
    }
}

void Fecha(int descritor) { ::close(descritor); }

int LimiteDescritores()
{
    rlimit limite{};
    // No limit, or a failed query, gives 1 << 20 (1048576); the cap also keeps the value within
    // int.
    if (::getrlimit(RLIMIT_NOFILE, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY)
        return 1 << 20;
    return int(qMin<rlim_t>(limite.rlim_cur, 1 << 20));
}

// Linux only. A missing /proc gives 0, and the count may include the descriptor the listing opens
// for itself.
int DescritoresAbertos() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size()); }

} // namespace Soquetes

Poller::Poller()
    : m_poller(::epoll_create1(EPOLL_CLOEXEC))
    , m_acordar(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    // Level-triggered for reading, so a pending wake-up is reported at every wait until espera
    // reads it.
    adiciona(m_acordar, kAcordar, Leitura);
}

Poller::~Poller()
{
    ::close(m_acordar);
    ::close(m_poller);
}

namespace {

// Fechamento maps to EPOLLRDHUP, the peer shutting down its writing side; Bordas maps to EPOLLET.
uint32_t Mascara(int interesse)
{
    uint32_t eventos = 0;
    if (interesse & Poller::Leitura)
        eventos |= EPOLLIN;
    if (interesse & Poller::Escrita)
        eventos |= EPOLLOUT;
    if (interesse & Poller::Fechamento)
        eventos |= EPOLLRDHUP;
    if (interesse & Poller::Bordas)
        eventos |= EPOLLET;
    return eventos;
}

} // namespace

void Poller::adiciona(int descritor, quint64 etiqueta, int interesse, bool exclusivo)
{
    epoll_event evento{};
    // EPOLLEXCLUSIVE is accepted only when adding, and makes one event wake one of the epoll
    // instances watching the same descriptor; the epoll_ctl result is not checked.
    evento.events = Mascara(interesse) | (exclusivo ? uint32_t(EPOLLEXCLUSIVE) : 0u);
    evento.data.u64 = etiqueta;
    ::epoll_ctl(m_poller, EPOLL_CTL_ADD, descritor, &evento);
}

void Poller::remove(int descritor) { ::epoll_ctl(m_poller, EPOLL_CTL_DEL, descritor, nullptr); }

int Poller::espera(Evento *eventos, int maximo, int ms)
{
    // At most 256 events a call, whatever maximo says.
    epoll_event prontos[256];
    const int n = ::epoll_wait(m_poller, prontos, qMin(maximo, 256), ms);
    for (int i = 0; i < n; ++i) {
        const uint32_t e = prontos[i].events;
        eventos[i] = Evento{prontos[i].data.u64, (e & EPOLLIN) != 0, (e & EPOLLOUT) != 0,
                            (e & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0};
        if (eventos[i].etiqueta == kAcordar) {
            // Cleared after the count is read and before the caller looks at what it was woken
            // for: a call from then on writes again.
            eventfd_t valor;
            ::eventfd_read(m_acordar, &valor);
            m_acordado = false;
        }
    }
    // An epoll_wait error, EINTR for example, returns -1, which becomes 0 events, as on a timeout.
    return qMax(n, 0);
}

void Poller::acorda()
{
    // Only the call that turns the flag from false to true writes: three calls before a wait give
    // one write and one kAcordar event.
    if (!m_acordado.exchange(true))
        ::eventfd_write(m_acordar, 1);
}
