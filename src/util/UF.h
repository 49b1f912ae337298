#pragma once
// Chief header of the text utilities: code page, text helpers, cipher, configuration envelope, log.

#include "Aviso.h"
#include "Cifra.h"
#include "Envelope.h"
#include "GravacaoArquivo.h"
#include "Log.h"
#include "PaginaCodigo.h"
#include "Textos.h"
