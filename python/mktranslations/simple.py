"""The one-call path, as with the standard gettext module: an archive opened
with its chain of languages chosen once, from a preference list or from the
environment (LANGUAGE, then the first set of LC_ALL, LC_MESSAGES and LANG),
and lookups that give the translation found along the chain, else the
caller's own text.

    from mktranslations import simple
    simple.install("translations.dat")    # binds _ in builtins, as gettext does
    print(_("Open"))
    print(simple.ngettext("file", "files", count))

Answers are str: the translation in UTF-8 through its language's charset (as
Archive.lookup_utf8 gives it), or the msgid as passed (ngettext-like calls:
msgid for n == 1, msgid_plural otherwise). The C loader's mkt_catalog calls
and mkt::loader::Catalog in C++ answer alike (docs/loader.md).
"""

import builtins
import os

from .archive import Archive
from .plural import ULONG_MAX


def lookup_plural_chain(archive, languages, msgid, msgid_plural, n, context=None):
    """Archive.lookup_plural in each language index in turn, each with its
    own rule: (translation, index of the language that answered), or None,
    as Archive.lookup_chain does for plain lookups."""
    for index in languages:
        found = archive.lookup_plural(index, msgid, msgid_plural, n, context)
        if found is not None:
            return found, index
    return None


def _untranslated(msgid, msgid_plural, n):
    """ngettext's answer without a translation, n taken as the C loader takes
    it (an unsigned long)."""
    return msgid if (n & ULONG_MAX) == 1 else msgid_plural


class Catalog:
    """An archive and its chain of languages; lookups never fail."""

    def __init__(self, archive, preferences=None, env=None):
        """archive: an Archive. preferences: a gettext-style list such as
        "pt_BR:pt" (or a list of codes); None takes the environment (env, a
        mapping, else os.environ)."""
        self.archive = archive
        if preferences is None:
            self.languages = archive.negotiate_environment(os.environ if env is None else env)
        else:
            self.languages = archive.negotiate(preferences)

    @classmethod
    def open(cls, path, preferences=None, env=None):
        return cls(Archive.open(path), preferences, env)

    @classmethod
    def from_bytes(cls, data, preferences=None, env=None):
        return cls(Archive.from_bytes(data), preferences, env)

    @classmethod
    def open_layers(cls, paths, preferences=None, env=None):
        """A catalog of a base and the layers over it (Archive.open_layers)."""
        return cls(Archive.open_layers(paths), preferences, env)

    @classmethod
    def from_layers(cls, layers, preferences=None, env=None):
        return cls(Archive.from_layers(layers), preferences, env)

    @property
    def loaded(self):
        return self.archive.loaded

    @property
    def error(self):
        """Why the archive was refused, "" when loaded."""
        return self.archive.error

    def gettext(self, msgid):
        return self.pgettext(None, msgid)

    def pgettext(self, context, msgid):
        for index in self.languages:
            found = self.archive.lookup_utf8(index, msgid, context)
            if found is not None:
                return found
        return msgid

    def ngettext(self, msgid, msgid_plural, n):
        return self.npgettext(None, msgid, msgid_plural, n)

    def npgettext(self, context, msgid, msgid_plural, n):
        for index in self.languages:
            found = self.archive.lookup_plural_utf8(index, msgid, msgid_plural, n, context)
            if found is not None:
                return found
        return _untranslated(msgid, msgid_plural, n)


_installed = None


def install(source, preferences=None, env=None, names=("_",)):
    """Makes a catalog the process-wide one of the functions below, and binds
    each of names in builtins to its gettext (as gettext.install binds _).
    source: a Catalog, the archive's bytes, or its path. Returns the catalog."""
    global _installed
    if isinstance(source, Catalog):
        catalog = source
    elif isinstance(source, (bytes, bytearray, memoryview)):
        catalog = Catalog.from_bytes(source, preferences, env)
    else:
        catalog = Catalog.open(source, preferences, env)
    _installed = catalog
    for name in names:
        setattr(builtins, name, gettext)
    return catalog


def uninstall(names=("_",)):
    """No process-wide catalog any more; the names install bound are unbound."""
    global _installed
    _installed = None
    for name in names:
        if getattr(builtins, name, None) is gettext:
            delattr(builtins, name)


def installed():
    """The process-wide catalog, or None."""
    return _installed


def gettext(msgid):
    return msgid if _installed is None else _installed.gettext(msgid)


def pgettext(context, msgid):
    return msgid if _installed is None else _installed.pgettext(context, msgid)


def ngettext(msgid, msgid_plural, n):
    if _installed is None:
        return _untranslated(msgid, msgid_plural, n)
    return _installed.ngettext(msgid, msgid_plural, n)


def npgettext(context, msgid, msgid_plural, n):
    if _installed is None:
        return _untranslated(msgid, msgid_plural, n)
    return _installed.npgettext(context, msgid, msgid_plural, n)
