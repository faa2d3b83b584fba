#pragma once
// The settings of the SQL mirror service: one file of "key=value" lines ('#' starts a comment)
// that only its owner may read, because it holds the service's own writing account.
//
//   spool=/srv/qor/rowmirror/spool   the change spool folder ("<Windows base>/rowmirror/spool")
//   data=/srv/qor/data/ar            a data folder whose files it mirrors, one line each; a
//                                    change of a file anywhere else is logged and skipped
//   socket=/run/mysqld/mysqld.sock   the server's Unix socket, or
//   host=127.0.0.1 and port=3306     its address
//   user=rowmirror, password=...     the account that writes the mirror tables
//   database=qormirror               the database of the mirror tables
//   log=/var/log/qor-sqlmirror.log   what the service did and skipped (else standard error)
//   poll=5                           seconds between looks at the spool folder

#include <string>
#include <vector>

struct MirrorSettings {
    std::string spoolFolder;
    std::vector<std::string> dataFolders;
    std::string socket;
    std::string host;
    int port = 3306;
    std::string user;
    std::string password;
    std::string database;
    std::string logFile;
    int pollSeconds = 5;
};

// Reads the settings; false with the reason in error for a file that cannot be read, that
// others may read, or that lacks the spool folder, a data folder, the user or the database.
bool mirror_loadSettings(const std::string& path, MirrorSettings& settings, std::string& error);
