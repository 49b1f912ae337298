#pragma once
// A central server for one test: a fresh database with the sample data in a temporary folder (or
// the database given), a programs folder with one small file per product, and the server
// listening on a free loopback port (it runs on threads of its own, so the test's thread may
// wait on its sockets).

#include "Banco.h"
#include "Servidor.h"

#include <QTemporaryDir>
#include <optional>

#include <memory>

class ServidorDeTeste
{
public:
    explicit ServidorDeTeste(ConfiguracaoServidor configuracao = {}, std::optional<ConfiguracaoBanco> banco = {},
                             const QHostAddress &endereco = QHostAddress::LocalHost);
    ~ServidorDeTeste();

    bool pronto() const { return m_porta != 0; }
    QString erro() const { return m_erro; }
    quint16 porta() const { return m_porta; }
    QString pastaProgramas() const;
    QString arquivoBanco() const;
    Servidor &servidor() { return *m_servidor; }
    // The bytes of the sample program of a product (what ARQUIVO must send).
    static QByteArray conteudoPrograma(const QString &produto);

    // First column of the first row of a query run on a connection of the test's own.
    QVariant valor(const QString &sql) const;

private:
    QTemporaryDir m_pasta;
    std::unique_ptr<Banco> m_banco;
    std::unique_ptr<Servidor> m_servidor;
    quint16 m_porta = 0;
    QString m_erro;
};
