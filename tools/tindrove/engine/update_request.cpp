/*
 * Builds each download's name from the request's current `ver`, so the name changes once a reply
 * puts the offered version in place of the installed one. Freeing a list leaves it empty and
 * reusable.
 */
#include "engine/update_request.h"

UpdateRequest::UpdateRequest(const std::wstring& app, const std::wstring& client, const std::wstring& ver,
                             bool isArchive)
    : app(app), client(client), ver(ver), ver_current(ver), is_archive(isArchive) {}

std::wstring UpdateRequestApp::GetFileName() const {
  std::wstring file = app;
  if (!client.empty()) file += L"+" + client;
  return file + L"-" + ver + L".zip";
}

std::wstring UpdateRequestData::GetFileName() const { return app + client + L".xml"; }

void DeleteRequests(UpdateRequestList& requests) {
  for (auto*& request : requests) {
    delete request;
    request = nullptr;
  }
  requests.clear();
}
