"""Read "translations.dat" archives written by mktranslations.

Pure Python, standard library only: the same checks, refusals and answers as
the C loader (languages, lookups with context and fallback, codepage maps,
UTF-8 conversion, language negotiation, chained lookups, and plural lookups
with the Plural-Forms evaluator of loader/plural/).

    from mktranslations import Archive
    archive = Archive.open("translations.dat")
    chain = archive.negotiate("pt_BR:pt")
    found = archive.lookup_chain(chain, "Open", "menu")

Reading is lazy: the open checks the header, the names and the message IDs,
and a language's block is read and checked when the language is first used.
A fault in a language block surfaces then: from that use on the archive is
refused, for the first fault in the file, as the C loader refuses it at
open. archive.loaded, .error, .error_offset and .languages read every
language, so that they give the C loader's answer.

A joined file (several archives one after another) opens the same way, and
Archive.open_layers(paths) reads a base with layers over it; either is one
merged view, read and checked whole at open, on which every call works
(docs/archive-format.md, "Joined files" and "Layers").

The one-call path, as with the standard gettext module, is
mktranslations.simple (install, gettext, ngettext, pgettext, npgettext);
the format's constants are in mktranslations.format.
"""

from .archive import (BUILTIN_CODEPAGES, Archive, Codepage, Entry, Language, LoadError,
                      environment_preferences, equal_no_case)
from .plural import PluralRule, compile_rule

__all__ = ["Archive", "Codepage", "Entry", "Language", "LoadError", "BUILTIN_CODEPAGES",
           "environment_preferences", "equal_no_case", "PluralRule", "compile_rule"]
__version__ = "1.0.0"
