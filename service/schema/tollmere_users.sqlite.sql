-- The service's account table for an SQLite database file (the Jet stand-in).
-- Date-times are text 'YYYY-MM-DD HH:MM:SS.SSS' (UTC); booleans are 0/1.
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
