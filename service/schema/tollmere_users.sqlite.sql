-- The service's account table for an SQLite database file (the Jet stand-in).
-- Date-times are text 'YYYY-MM-DD HH:MM:SS.SSS' (UTC); booleans are 0/1.
-- Write-ahead logging lets the service's readers and its writer work at once;
-- the service switches a file to it in any case.
PRAGMA journal_mode = WAL;
CREATE TABLE IF NOT EXISTS [TollmereUsers] (
    [TollmereUserID] INTEGER PRIMARY KEY AUTOINCREMENT,
    [IsAdministrator] BOOLEAN NOT NULL DEFAULT 0,
    [UserName] VARCHAR(255),
    [PasswordHash] VARCHAR(50),
    [PrimaryEMail] VARCHAR(255),
    [SessionID] VARCHAR(50),
    [DateTimeSessionCreated] DATETIME,
    [DateTimeSessionExpires] DATETIME,
    [Deleted] BOOLEAN NOT NULL DEFAULT 0
);
-- A log-in searches by name, a session check by identifier (among accounts or
-- administrators), the administrator list by flag; each finds its rows, in key
-- order, without reading the table.
CREATE INDEX IF NOT EXISTS [IX_TollmereUsers_UserName] ON [TollmereUsers] ([UserName], [Deleted]);
CREATE INDEX IF NOT EXISTS [IX_TollmereUsers_SessionID] ON [TollmereUsers] ([SessionID], [Deleted], [IsAdministrator]);
CREATE INDEX IF NOT EXISTS [IX_TollmereUsers_IsAdministrator] ON [TollmereUsers] ([IsAdministrator], [Deleted]);
