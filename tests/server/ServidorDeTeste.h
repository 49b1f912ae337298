#pragma once
// A central server for one test: a fresh database with the sample data in a temporary folder, a
// programs folder with one small file per product, and the server listening on a free loopback
// port on a thread of its own (so that the test's own thread may wait on its sockets).

#include "Banco.h"
#include "Servidor.h"

#include <QTemporaryDir>
#include <QThread>

#include <memory>

class ServidorDeTeste
{
public:
    explicit ServidorDeTeste(ConfiguracaoServidor configuracao = {});
    ~ServidorDeTeste();

    bool pronto() const { return m_porta != 0; }
    QString erro() const { return m_erro; }
    quint16 porta() const { return m_porta; }
    QString pastaProgramas() const;
    QString arquivoBanco() const;
    // The bytes of the sample program of a product (what ARQUIVO must send).
    static QByteArray conteudoPrograma(const QString &produto);

    // First column of the first row of a query run on a connection of the test's own.
    QVariant valor(const QString &sql) const;

private:
    QTemporaryDir m_pasta;
    std::unique_ptr<Banco> m_banco;
    QThread m_thread;
    QObject *m_contexto = nullptr;
    Servidor *m_servidor = nullptr;
    quint16 m_porta = 0;
    QString m_erro;
};
