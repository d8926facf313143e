-- The service's account table for Microsoft SQL Server.
-- Date-times keep milliseconds (datetime2(3)), UTC; booleans are bit.
IF OBJECT_ID(N'[dbo].[TollmereUsers]', N'U') IS NULL
CREATE TABLE [dbo].[TollmereUsers] (
    [TollmereUserID] INT IDENTITY(1, 1) NOT NULL CONSTRAINT [PK_TollmereUsers] PRIMARY KEY,
    [IsAdministrator] BIT NOT NULL CONSTRAINT [DF_TollmereUsers_IsAdministrator] DEFAULT 0,
    [UserName] NVARCHAR(255) NULL,
    [PasswordHash] NVARCHAR(50) NULL,
    [PrimaryEMail] NVARCHAR(255) NULL,
    [SessionID] NVARCHAR(50) NULL,
    [DateTimeSessionCreated] DATETIME2(3) NULL,
    [DateTimeSessionExpires] DATETIME2(3) NULL,
    [Deleted] BIT NOT NULL CONSTRAINT [DF_TollmereUsers_Deleted] DEFAULT 0
);
GO
-- A log-in searches by name, a session check by identifier (among accounts or
-- administrators), the administrator list by flag; each finds its rows, in key
-- order, without reading the table.
IF NOT EXISTS (SELECT * FROM sys.indexes WHERE name = N'IX_TollmereUsers_UserName'
               AND object_id = OBJECT_ID(N'[dbo].[TollmereUsers]'))
CREATE INDEX [IX_TollmereUsers_UserName] ON [dbo].[TollmereUsers] ([UserName], [Deleted]);
IF NOT EXISTS (SELECT * FROM sys.indexes WHERE name = N'IX_TollmereUsers_SessionID'
               AND object_id = OBJECT_ID(N'[dbo].[TollmereUsers]'))
CREATE INDEX [IX_TollmereUsers_SessionID] ON [dbo].[TollmereUsers] ([SessionID], [Deleted], [IsAdministrator]);
IF NOT EXISTS (SELECT * FROM sys.indexes WHERE name = N'IX_TollmereUsers_IsAdministrator'
               AND object_id = OBJECT_ID(N'[dbo].[TollmereUsers]'))
CREATE INDEX [IX_TollmereUsers_IsAdministrator] ON [dbo].[TollmereUsers] ([IsAdministrator], [Deleted]);
