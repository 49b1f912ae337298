#pragma once
// The Firebird client library, used directly: an attachment, transactions of the two kinds the
// server runs, and statements prepared once and executed many times, with their parameters and
// columns as the library describes them. Qt's driver prepares every statement anew and runs each
// in a snapshot transaction of its own; each of those transactions rewrites the database header,
// and that, not the statements, was most of a session's cost.
//
// Not thread-safe: an attachment and what hangs from it belong to one thread, except cancela(),
// which any thread may call.

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

namespace Firebird {

using Handle = unsigned int;

// The outcome of a call: the library's status vector.
class Status
{
public:
    bool falhou() const { return m_vetor[0] == 1 && m_vetor[1] != 0; }
    // The library's messages, one after the other.
    QString texto() const;
    // Whether the vector carries that error code anywhere (the first one or a detail).
    bool contem(long codigo) const;
    intptr_t *vetor() { return m_vetor; }

private:
    intptr_t m_vetor[20] = {};
};

struct Credenciais
{
    QString banco;   // file path, or host:path
    QString usuario;
    QString senha;   // empty: none (embedded)
};

class Anexo
{
public:
    Anexo() = default;
    ~Anexo();
    Anexo(const Anexo &) = delete;
    Anexo &operator=(const Anexo &) = delete;

    // Attaches with the UTF8 character set; false with the reason in *status.
    bool abre(const Credenciais &credenciais, Status *status);
    // Creates the database (page size 8192, UTF8) and stays attached to it.
    bool cria(const Credenciais &credenciais, Status *status);
    void fecha();
    // Asks the database something small: false, with *status, when it cannot answer.
    bool responde(Status *status);

    // From any thread: raises a cancellation of the request running now, or switches
    // cancelling off and on again (which drops a cancellation raised after the request ended).
    void cancela() const;
    void rearmaCancelamento() const;

    // Runs one statement without results in a write transaction of its own, committed.
    bool executa(const QString &sql, Status *status);

    Handle *handle() { return &m_handle; }

private:
    Handle m_handle = 0;
};

class Transacao
{
public:
    // Leitura: read committed and read-only; it sees every commit as it happens, holds back no
    // garbage collection (Firebird 3 starts such transactions committed) and may stay open.
    // Escrita: read committed, waits for a concurrent writer (a few seconds at most), then
    // fails with an update conflict.
    enum class Tipo { Leitura, Escrita };

    Transacao() = default;
    ~Transacao();
    Transacao(const Transacao &) = delete;
    Transacao &operator=(const Transacao &) = delete;

    bool inicia(Anexo &anexo, Tipo tipo, Status *status);
    bool confirma(Status *status);
    void desfaz();
    Handle *handle() { return &m_handle; }
    Anexo *anexo() const { return m_anexo; }

private:
    Handle m_handle = 0;
    Anexo *m_anexo = nullptr;
};

// An output column as the library describes it.
struct Coluna
{
    enum class Tipo { Texto, TextoFixo, Inteiro, Decimal, Real, Logico, Data, Hora, DataHora, Memo, Blob, Outro };
    QString nome;    // the alias (the name the query gives the column)
    Tipo tipo = Tipo::Outro;
    int decimais = 0; // Decimal: digits after the point
    int bytes = 0;    // Texto, TextoFixo: the longest value in bytes of UTF-8 (CHAR comes padded to it)
};

class Instrucao
{
public:
    Instrucao();
    ~Instrucao();
    Instrucao(const Instrucao &) = delete;
    Instrucao &operator=(const Instrucao &) = delete;

    // Prepares `sql` on the transaction's attachment and describes parameters and columns.
    bool prepara(Transacao &transacao, const QString &sql, Status *status);
    // Whether it is a SELECT (rows come back) as the database sees it.
    bool ehSelect() const { return m_ehSelect; }

    void parametro(int indice, qint64 valor);
    void parametro(int indice, const QString &valor);

    // Executes in `transacao`; a SELECT then has its rows read by proxima().
    bool executa(Transacao &transacao, Status *status);
    // Whether the last execution failed (a statement kept for reuse is then prepared again).
    bool falhou() const { return m_falhou; }
    // The next row: true when there is one; false at the end or on an error (in *status).
    bool proxima(Status *status);
    // Closes the rows of the last execution (prepared, the statement stays).
    void fechaCursor();
    // Rows changed by the last execution of an UPDATE, INSERT or DELETE.
    qint64 linhasAfetadas(Status *status);

    int colunas() const { return int(m_colunas.size()); }
    const Coluna &coluna(int indice) const { return m_colunas[size_t(indice)]; }
    bool nulo(int indice) const;
    // The current row's value: QString (Texto, TextoFixo, Memo), qint64 (Inteiro), double
    // (Decimal, Real), bool, QDate, QTime, QDateTime or QByteArray (Blob); an invalid QVariant
    // for NULL, for a type without a value here, or when a blob cannot be read (*status).
    QVariant valor(int indice, Status *status) const;

private:
    struct Dados;
    QByteArray leBlob(const void *id, Status *status) const;

    Handle m_handle = 0;
    Anexo *m_anexo = nullptr;
    Transacao *m_transacao = nullptr; // of the last execution, for blobs
    std::unique_ptr<Dados> m_dados;
    std::vector<Coluna> m_colunas;
    bool m_ehSelect = false;
    bool m_cursorAberto = false;
    bool m_falhou = false;
};

} // namespace Firebird
