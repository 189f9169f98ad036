// The public headers of the library leave the segment's ring (boost.interprocess) out of the
// programs that use them: this file does not compile when one of them brings it in.
#include "vyx/VyxDataPublisher.h"
#include "vyx/VyxDataSubscriber.h"
#include "vyx/VyxDataTransferFactory.h"
#include "vyx/VyxStatisticsClient.h"

#ifdef BOOST_INTERPROCESS_CONFIG_INCLUDED
#error "a public header of the transfer library includes boost.interprocess"
#endif

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(PublicHeaders, TheSampleRecordsComeWithoutTheRing) {
  const vyx::DataSample sample(7, 20, -1);
  EXPECT_EQ(sample.sample_id, 7);
  EXPECT_EQ(sample.meta_data.size(), 20u);
  EXPECT_TRUE(sample.data.empty());
  const vyx::DataPacket packet("stream", 3, 100);
  EXPECT_EQ(packet.sample.meta_data.size(), static_cast<size_t>(vyx::META_DATA_LENGTH));
  EXPECT_EQ(packet.sample.data.size(), 100u);
  vyx::DataPacketRead read;
  EXPECT_FALSE(read.taken);
  read.sample = std::make_unique<vyx::DataSample>(1, 0, 0);
  EXPECT_TRUE(read.sample);
}

}  // namespace
