// One update the updater may fetch and install: an application archive, a client module's
// archive, or an XML data file. Every stage records its progress in `status`.
#pragma once

#include <string>
#include <vector>

class UpdateRequest {
 public:
  enum Status {
    StatusNew = 0,           // not yet sent to the server; only these are sent
    StatusNoUpdate = 1,      // asked; nothing newer on offer
    StatusOffered = 2,       // offered, or ticked for installing
    StatusNotSelected = 3,   // offered but not ticked
    StatusDownloading = 4,
    StatusVerifying = 5,
    StatusBadDownload = 6,   // missing, or its MD5 digest does not match
    StatusReady = 7,
    StatusInstalling = 8,    // being installed here, or handed to the elevated copy
    StatusInstalled = 9,
  };

  UpdateRequest(const std::wstring& app, const std::wstring& client, const std::wstring& ver, bool isArchive);
  virtual ~UpdateRequest() = default;
  UpdateRequest(const UpdateRequest&) = delete;
  UpdateRequest& operator=(const UpdateRequest&) = delete;

  // The name of the download in the settings folder.
  virtual std::wstring GetFileName() const = 0;
  // Offered by the check that made it and not installed since: what a tick may select. A request
  // the server was not asked about, or offered nothing newer for, still carries the installed
  // version, which is not to be fetched.
  bool IsSelectable() const { return status >= StatusOffered && status != StatusInstalled; }

  std::wstring app;          // the application's short name
  std::wstring client;       // module name, or the data file's name; empty for the application
  std::wstring ver;          // installed version until the reply gives the offered one
  std::wstring ver_current;  // installed version when the request was made
  std::wstring md5;
  std::wstring name;
  std::wstring details;
  int status = StatusNew;
  std::wstring error;  // why downloading or installing it failed, as one line; empty when unknown
  bool is_archive;
  bool is_protected = false;  // the application's folder needs administrator rights
};

// app-ver.zip, or app+client-ver.zip for a client module.
class UpdateRequestApp : public UpdateRequest {
 public:
  UpdateRequestApp(const std::wstring& app, const std::wstring& client, const std::wstring& ver)
      : UpdateRequest(app, client, ver, true) {}
  std::wstring GetFileName() const override;
};

// appfile.xml: the data file `client` of the application.
class UpdateRequestData : public UpdateRequest {
 public:
  UpdateRequestData(const std::wstring& app, const std::wstring& file) : UpdateRequest(app, file, L"", false) {}
  std::wstring GetFileName() const override;
};

// Owns its requests.
using UpdateRequestList = std::vector<UpdateRequest*>;
void DeleteRequests(UpdateRequestList& requests);
